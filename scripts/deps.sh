#!/usr/bin/env bash
# Makes sure the Debian packages the build, the headless host and the tests
# need are installed. As root it installs what is missing; otherwise it
# prints the one apt-get line to run and fails.
#   scripts/deps.sh           the Linux build and its tests
#   scripts/deps.sh windows   also the Windows cross build and Wine to run it
#   scripts/deps.sh dist      also the Windows cross build, for the release archives
#   scripts/deps.sh fuzz      also clang and its sanitizer and libFuzzer runtime
set -euo pipefail

packages=(
  build-essential cmake pkg-config binutils
  libegl-dev libgl-dev libopengl-dev libegl-mesa0 libgl1-mesa-dri
  libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  glslang-tools
  ffmpeg
)

for group in "$@"; do
  case "$group" in
    windows)
      # MinGW-w64 with the posix thread model; 64-bit Wine; a virtual X
      # display whose GLX renders with Mesa, for Wine's OpenGL.
      packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 xvfb libglx-mesa0)
      ;;
    dist)
      # MinGW-w64 as above, for the DLL; its binutils strip and read it.
      packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64)
      ;;
    fuzz)
      # Debian's default clang and the compiler-rt of the same version
      # (libclang-rt-14-dev on Debian 12).
      packages+=(clang libclang-rt-dev)
      ;;
    *)
      echo "deps.sh: unknown package group '$group' (known: windows, dist, fuzz)" >&2
      exit 2
      ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! apt-get install -y --no-install-recommends "${missing[@]}"; then
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
