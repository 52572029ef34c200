#!/usr/bin/env bash
# Makes the release archives in dist/ from clean release builds of this
# checkout, then checks them (scripts/check-dist.sh):
#   VyxOrvane-<version>-windows-x64.zip      the DLL, INSTALL.txt, LICENSE, CHANGELOG.md
#   VyxOrvane-<version>-linux-x86_64.tar.gz  the .so, vyx-render, the same texts
#   VyxOrvane-<version>-SHA256SUMS.txt       sha256sum's line for each
# The version is the CMake project's. Builds go to build-dist and
# build-dist-windows, made anew each time.
#   scripts/dist.sh   (JOBS=n to change the default of 2)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}
linux=build-dist
windows=build-dist-windows
triple=x86_64-w64-mingw32

bash scripts/deps.sh dist

step() { printf '\n== %s (%ds so far)\n' "$1" "$SECONDS"; }

step "Release builds into $linux and $windows"
rm -rf "$linux" "$windows" dist
cmake -S . -B "$linux" -DCMAKE_BUILD_TYPE=Release -DVYX_BUILD_TESTS=OFF > "$linux.configure.log" 2>&1 ||
  { cat "$linux.configure.log"; exit 1; }
cmake --build "$linux" -j"$jobs" --target VyxOrvane vyx-render
cmake -S . -B "$windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVYX_BUILD_TESTS=OFF -DVYX_BUILD_HOST=OFF > "$windows.configure.log" 2>&1 ||
  { cat "$windows.configure.log"; exit 1; }
cmake --build "$windows" -j"$jobs" --target VyxOrvane

version=$(cat "$linux/version.txt")
[[ $version =~ ^[0-9]+(\.[0-9]+)+$ ]] || { echo "dist.sh: no version in $linux/version.txt"; exit 1; }
windows_name=VyxOrvane-$version-windows-x64
linux_name=VyxOrvane-$version-linux-x86_64

step "Archives of version $version"
stage=dist/stage
mkdir -p "$stage/$windows_name" "$stage/$linux_name"
# Release builds carry no debug information; stripping drops the symbol
# tables as well, which a host never reads.
"$triple-strip" --strip-unneeded -o "$stage/$windows_name/VyxOrvane.dll" "$windows/VyxOrvane.dll"
strip --strip-unneeded -o "$stage/$linux_name/VyxOrvane.so" "$linux/VyxOrvane.so"
strip --strip-unneeded -o "$stage/$linux_name/vyx-render" "$linux/host/vyx-render"
chmod 755 "$stage/$linux_name/vyx-render"
cp docs/install-windows.txt "$stage/$windows_name/INSTALL.txt"
cp docs/install-linux.txt "$stage/$linux_name/INSTALL.txt"
for folder in "$windows_name" "$linux_name"; do
  cp LICENSE CHANGELOG.md "$stage/$folder/"
done
(cd "$stage" && cmake -E tar cf "../$windows_name.zip" --format=zip "$windows_name")
(cd "$stage" && tar --owner=0 --group=0 --sort=name -czf "../$linux_name.tar.gz" "$linux_name")
rm -rf "$stage"
(cd dist && sha256sum "$windows_name.zip" "$linux_name.tar.gz" > "VyxOrvane-$version-SHA256SUMS.txt")

step "Checking the archives"
bash scripts/check-dist.sh dist "$version"
ls -l dist
step "Done"
