#!/usr/bin/env bash
# Checks the release archives dist.sh made, as someone who downloads them
# would find them: the sums hold; each archive unpacks into one folder named
# after it with exactly the files it should have; the texts are this
# checkout's; the DLL exports only the two FFGL entry points and imports only
# DLLs that come with Windows (so it needs no runtime), the .so exports only
# the two; nothing carries debug information; vyx-render tells the version,
# takes the plugin beside it, and renders with it.
#   scripts/check-dist.sh DIST-FOLDER VERSION
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$(cd "${1:?give the dist folder}" && pwd)
version=${2:?give the version}
triple=x86_64-w64-mingw32
windows=VyxOrvane-$version-windows-x64
linux=VyxOrvane-$version-linux-x86_64
sums=VyxOrvane-$version-SHA256SUMS.txt

fail() { echo "check-dist.sh: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$dist"
[[ "$(ls -A | sort)" == "$(printf '%s\n' "$sums" "$linux.tar.gz" "$windows.zip" | sort)" ]] ||
  fail "$dist holds $(ls -A | tr '\n' ' '), not the two archives and their sums"
[[ $(wc -l < "$sums") -eq 2 ]] || fail "$sums does not list exactly the two archives"
sha256sum --check --strict --quiet "$sums" || fail "an archive does not match $sums"

# Each archive's entries all lie in its own folder.
entries() { grep -v "^$1/" || true; }
stray=$(cmake -E tar tf "$windows.zip" | entries "$windows")
[[ -z $stray ]] || fail "$windows.zip holds entries outside $windows/: $stray"
stray=$(tar -tzf "$linux.tar.gz" | entries "$linux")
[[ -z $stray ]] || fail "$linux.tar.gz holds entries outside $linux/: $stray"
(cd "$work" && cmake -E tar xf "$dist/$windows.zip")
tar -xzf "$linux.tar.gz" -C "$work"

# Exactly these files, and the texts as they are in the checkout.
expect_files() { # FOLDER FILE...
  local folder=$1
  shift
  [[ "$(cd "$work/$folder" && find . -mindepth 1 | sed 's|^\./||' | sort)" == "$(printf '%s\n' "$@" | sort)" ]] ||
    fail "$folder holds $(cd "$work/$folder" && find . -mindepth 1 | tr '\n' ' '), expected $*"
  cmp -s "$work/$folder/LICENSE" "$root/LICENSE" || fail "$folder/LICENSE is not the checkout's"
  cmp -s "$work/$folder/CHANGELOG.md" "$root/CHANGELOG.md" || fail "$folder/CHANGELOG.md is not the checkout's"
}
expect_files "$windows" VyxOrvane.dll INSTALL.txt LICENSE CHANGELOG.md
expect_files "$linux" VyxOrvane.so vyx-render INSTALL.txt LICENSE CHANGELOG.md
cmp -s "$work/$windows/INSTALL.txt" "$root/docs/install-windows.txt" || fail "the Windows INSTALL.txt is not docs/install-windows.txt"
cmp -s "$work/$linux/INSTALL.txt" "$root/docs/install-linux.txt" || fail "the Linux INSTALL.txt is not docs/install-linux.txt"
grep -q "^MIT License" "$root/LICENSE" && grep -q "Vyx Orvane" "$root/LICENSE" || fail "LICENSE is not the MIT licence naming the project"
grep -q "^## \[$version\] - " "$root/CHANGELOG.md" || fail "CHANGELOG.md has no section for version $version"

step() { echo "-- $*"; }
step "the DLL: a 64-bit PE, its export and import tables"
dll=$work/$windows/VyxOrvane.dll
"$triple-objdump" -f "$dll" | grep -q "file format pei-x86-64" || fail "VyxOrvane.dll is not a 64-bit Windows DLL"
cmake -DOBJDUMP="$triple-objdump" -DFILE="$dll" "-DEXPORTS=plugMain;SetLogCallback" \
  -P "$root/tests/CheckWindowsModule.cmake"
step "the .so and vyx-render: exports, no debug information"
so=$work/$linux/VyxOrvane.so
render=$work/$linux/vyx-render
readelf -h "$so" | grep -q "Advanced Micro Devices X86-64" || fail "VyxOrvane.so is not an x86-64 library"
cmake -DNM=nm -DMODULE="$so" -P "$root/tests/CheckExports.cmake"
for file in "$so" "$render"; do
  ! readelf -S --wide "$file" | grep -q '\.debug_' || fail "$(basename "$file") carries debug information"
done
! "$triple-objdump" -h "$dll" | grep -q '\.debug_' || fail "VyxOrvane.dll carries debug information"
[[ -x "$render" ]] || fail "vyx-render is not executable"

step "vyx-render from the unpacked folder"
[[ "$("$render" --version)" == "vyx-render $version" ]] || fail "vyx-render --version says '$("$render" --version)'"
"$render" --help | grep -qF "(default: $work/$linux/VyxOrvane.so)" ||
  fail "vyx-render does not take the plugin beside it: $("$render" --help | grep default: | head -n1)"
"$render" --list-params | grep -q "Vyx Orvane.*$version" ||
  fail "the plugin does not report version $version: $("$render" --list-params | head -n2)"
"$render" --size 64x36 --frames 3 --out "$work/frame.png" > /dev/null
[[ -s "$work/frame.png" ]] || fail "vyx-render rendered nothing with the plugin beside it"
echo "check-dist.sh: both archives of version $version are whole"
