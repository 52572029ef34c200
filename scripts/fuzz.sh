#!/usr/bin/env bash
# Builds the host-call fuzz target (clang, libFuzzer, ASan, UBSan) and runs it
# for a bounded time over a fresh copy of the seed corpus. Exits non-zero on
# a finding: libFuzzer then names the saved input (under
# <build>/fuzz-findings/) that reproduces it with
#   <build>/tests/fuzz/vyx_host_call_fuzzer <input>
#   scripts/fuzz.sh [build-folder]   (default build-fuzz)
#   FUZZ_SECONDS=n  fuzzing time in seconds (default 60; 0 builds only)
#   FUZZ_LEAKS=1    also check inputs for heap leaks (see below; default 0)
#   JOBS=n          build jobs (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-${BUILD_FUZZ:-build-fuzz}}
seconds=${FUZZ_SECONDS:-60}
leaks=${FUZZ_LEAKS:-0}
jobs=${JOBS:-2}

bash scripts/deps.sh fuzz

echo "== Building the fuzz target in $build"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DVYX_FUZZ=ON \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" > "$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$jobs" --target vyx_host_call_fuzzer

[[ "$seconds" -gt 0 ]] || exit 0

echo "== Fuzzing the host interface for ${seconds}s"
corpus=$build/fuzz-corpus
findings=$build/fuzz-findings
rm -rf "$corpus"
mkdir -p "$corpus" "$findings"
cp tests/fuzz/corpus/* "$corpus"/

# Leaks inside Mesa and its LLVM are suppressed (tests/fuzz/lsan.supp); a
# UBSan report stops the run (the code is built with -fno-sanitize-recover).
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# One input is a host session of a few hundred bytes at most; a second of it
# is a lot of frames on the CPU rasteriser, a minute is a hang. The inputs of
# past findings run first, with the seeds.
regressions=()
compgen -G "tests/fuzz/regressions/*" > /dev/null && regressions=(tests/fuzz/regressions)
# libFuzzer checks an input for heap leaks when it allocated more than it
# freed, with LeakSanitizer stopping every thread. On the CI kind of machine
# LeakSanitizer's own tracer thread faults there now and then ("Tracer
# caught signal 11", then "LeakSanitizer has encountered a fatal error"):
# the run fails with no finding, and the input it saves is whatever ran (the
# empty one). It did so in most clean-clone runs, and not once in runs
# without the check. So the bounded run leaves it out and FUZZ_LEAKS=1 puts it
# back; the GL objects a session leaves behind are counted by the target
# itself either way.
"$build/tests/fuzz/vyx_host_call_fuzzer" "$corpus" "${regressions[@]}" \
  -max_total_time="$seconds" -max_len=512 -timeout=60 -detect_leaks="$leaks" \
  -artifact_prefix="$findings/" -print_final_stats=1
