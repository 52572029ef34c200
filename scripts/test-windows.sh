#!/usr/bin/env bash
# Cross-builds the Windows DLL, its tests and vyx-render.exe with MinGW-w64,
# checks what the programs export and import, and runs them under Wine on a
# virtual X display, whose GLX renders with Mesa's software renderer. Every
# process it starts (Xvfb, the Wine server) is stopped on the way out, also
# when a step fails.
#   scripts/test-windows.sh   (BUILD_WINDOWS=folder, JOBS=n to change the defaults)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD_WINDOWS:-build-windows}
jobs=${JOBS:-2}
triple=x86_64-w64-mingw32

bash scripts/deps.sh windows

step() { printf '\n== %s (%ds so far)\n' "$1" "$SECONDS"; }

step "Cross-building into $build"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" > "$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$jobs"
cd "$build"

step "Exports and imports"
check() { cmake -DOBJDUMP="$triple-objdump" -DFILE="$1" ${2:+"-DEXPORTS=$2"} -P "$root/tests/CheckWindowsModule.cmake"; }
check VyxOrvane.dll "plugMain;SetLogCallback"
for program in vyx-render.exe vyx_unit_tests.exe vyx_plugin_tests.exe; do
  check "$program"
done

step "Starting Xvfb and a fresh Wine prefix"
export WINEPREFIX=$PWD/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX" display.txt
xvfb_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  true
}
trap cleanup EXIT
# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>display.txt 2>xvfb.log &
xvfb_pid=$!
for _ in $(seq 50); do [[ -s display.txt ]] && break; sleep 0.1; done
[[ -s display.txt ]] || { echo "Xvfb did not start:"; cat xvfb.log; exit 1; }
export DISPLAY=":$(head -n1 display.txt)"
wineboot -i > wineboot.log 2>&1
echo "Wine prefix ready on display $DISPLAY"

step "Unit tests"
wine vyx_unit_tests.exe --gtest_brief=1
step "Black-box tests of the DLL"
wine vyx_plugin_tests.exe --gtest_brief=1
step "vyx-render.exe"
wine vyx-render.exe --list-params
rm -rf render && mkdir render
wine vyx-render.exe --size 320x180 --frames 6 --out render/frames --sheet render/sheet.png
[[ -s render/sheet.png && -s render/frames/frame_0005.png ]] ||
  { echo "vyx-render.exe wrote no pictures"; exit 1; }
# File names are UTF-8 on the command line, whatever the code page.
wine vyx-render.exe --size 160x90 --frames 2 --out "render/Bühne-ß"
wine vyx-render.exe --input "render/Bühne-ß/frame_0001.png" --out "render/wieder-é.png"
[[ -s "render/wieder-é.png" ]] || { echo "vyx-render.exe lost a non-ASCII file name"; exit 1; }
# Clips need ffmpeg.exe, which this Wine prefix has not: one honest line,
# a failed exit, and no file left behind.
if wine vyx-render.exe --size 64x36 --frames 2 --out render/clip.mov 2> render/clip.txt; then
  echo "vyx-render.exe reported a clip written without ffmpeg"; exit 1
fi
grep -q "^vyx-render: ffmpeg was not found" render/clip.txt || { echo "unexpected:"; cat render/clip.txt; exit 1; }
[[ -z "$(find render -maxdepth 1 -name '*clip.mov*')" ]] || { echo "a clip file was left behind"; exit 1; }

step "Clips through a stand-in ffmpeg"
# fake_ffmpeg.exe plays ffmpeg or ffprobe by the name it is run as; its
# clips are one line "FAKECLIP WIDTH HEIGHT FPS FRAMES" and the raw RGBA
# frames. It goes into a folder on Wine's PATH only, not into this folder or
# beside vyx-render.exe, where Windows would find it without PATH.
rm -rf fakebin && mkdir fakebin
cp fake_ffmpeg.exe fakebin/ffmpeg.exe && cp fake_ffmpeg.exe fakebin/ffprobe.exe
fake_path=$(winepath -w "$PWD/fakebin")
render_clip() { WINEPATH="$fake_path" wine vyx-render.exe "$@"; }
clips=render/clips
mkdir "$clips"
no_partial() {
  [[ -z "$(find "$clips" -name '.*.partial-*')" ]] || { echo "a partial clip was left behind:"; ls -A "$clips"; exit 1; }
}
# A clip written whole, then renamed into place: header and file size agree.
expect_clip() { # FILE WIDTH HEIGHT FPS FRAMES
  local header magic width height fps frames
  header=$(head -n1 "$1")
  read -r magic width height fps frames <<< "$header"
  [[ $magic == FAKECLIP && $width == "$2" && $height == "$3" && $fps == "$4" && $frames == "$5" &&
     $(stat -c %s "$1") == $((${#header} + 1 + $2 * $3 * 4 * $5)) ]] ||
    { echo "$1 is not a whole clip of $5 frames at $2x$3, $4 fps: $header"; exit 1; }
  no_partial
}
render_clip --size 64x36 --frames 3 --out "$clips/a.mov"
expect_clip "$clips/a.mov" 64 36 30 3
# A second render replaces the clip of the same name.
render_clip --size 64x36 --frames 5 --out "$clips/a.mov"
expect_clip "$clips/a.mov" 64 36 30 5
# Read back through ffprobe and the decoder's pipe, the clip sets the count.
render_clip --input "$clips/a.mov" --out "$clips/b"
[[ "$(ls -A "$clips/b")" == "$(printf 'frame_%04d.png\n' 0 1 2 3 4)" ]] ||
  { echo "the clip read back as:"; ls -A "$clips/b"; exit 1; }
# ffmpeg breaking down mid-clip: one line in its own words, and the earlier
# clip of that name keeps its bytes.
cp "$clips/a.mov" render/a-before.mov
code=0
FAKE_FFMPEG_FAIL_AFTER=1 render_clip --size 64x36 --frames 4 --out "$clips/a.mov" 2> render/broken.txt || code=$?
[[ $code == 1 && "$(tr -d '\r' < render/broken.txt)" == "vyx-render: cannot write '$clips/a.mov': fake encoder failed" ]] ||
  { echo "a broken-down encoder gave exit code $code and:"; cat render/broken.txt; exit 1; }
cmp "$clips/a.mov" render/a-before.mov || { echo "the failed render damaged the earlier clip"; exit 1; }
no_partial
# ffprobe's complaint names the file as the user did, without "file:".
echo "not a clip" > "$clips/notes.txt"
code=0
render_clip --input "$clips/notes.txt" --out "$clips/c.mov" 2> render/probe.txt || code=$?
[[ $code == 1 && "$(tr -d '\r' < render/probe.txt)" == "vyx-render: input '$clips/notes.txt' cannot be decoded: $clips/notes.txt: Invalid data found when processing input" ]] ||
  { echo "a file that is no clip gave exit code $code and:"; cat render/probe.txt; exit 1; }
# Non-ASCII names through both pipes at once: the clip's rate comes back
# from the probe.
render_clip --size 64x36 --frames 2 --fps 12.5 --out "$clips/Bühne-ß.mov"
expect_clip "$clips/Bühne-ß.mov" 64 36 12.5 2
render_clip --input "$clips/Bühne-ß.mov" --out "$clips/wieder-é.mov"
expect_clip "$clips/wieder-é.mov" 64 36 12.5 2

step "Diagnostics under Windows"
FX_PASS_TIMES=1 wine vyx-render.exe --size 64x36 --frames 30 --out render/timed.png 2> render/passes.txt
grep -q "^passes ms: stab " render/passes.txt || { echo "no pass-times line:"; cat render/passes.txt; exit 1; }
# The shell's Documents folder of the Wine user, where a VJ drops the marker.
documents=$(winepath -u "$(wine cmd /c 'echo %USERPROFILE%' | tr -d '\r')\\Documents")
mkdir -p "$documents/VyxFX" && rm -f "$documents/VyxFX/perf.log" && touch "$documents/VyxFX/perf_on"
wine vyx-render.exe --size 64x36 --frames 47 --fps 8 --realtime --out render/logged.png
grep -q "Vyx Orvane" "$documents/VyxFX/perf.log" || { echo "no perf.log line in $documents/VyxFX"; exit 1; }
cat "$documents/VyxFX/perf.log"

step "Done"
