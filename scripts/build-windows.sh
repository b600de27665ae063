#!/usr/bin/env bash
# Cross-builds Quarnel for 64-bit Windows into build-windows/: quarnel.exe and
# quarnel-cli.exe (static: no DLLs beside them), Quarnel-<version>-win64.zip and the
# installer Quarnel-<version>-setup.exe. Installs what it needs first (scripts/setup.sh).
#   bash scripts/build-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --windows
dir=build-windows
scripts/build.sh "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=OFF -DQUARNEL_BUILD_BENCH=OFF \
    -- quarnel quarnel-cli
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
name="Quarnel-$version-win64"
stage="$dir/$name"
rm -rf "$stage" "$dir/$name.zip" "$dir/Quarnel-$version-setup.exe"
mkdir -p "$stage"
cp "$dir/app/quarnel.exe" "$dir/cli/quarnel-cli.exe" res/Quarnel.ico "$stage/"
mv "$stage/Quarnel.ico" "$stage/quarnel.ico"
# Notepad of older Windows shows a text only with CR LF line ends. The file's UTF-8 byte-order
# mark stays first (sed adds only the CRs): without it, the Notepad of Windows before 10 1903
# reads the text in the system's code page and garbles its Chinese.
sed 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"
(cd "$dir" && zip -q -r -X "$name.zip" "$name")
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$(realpath "$stage")" \
    -DOUTFILE="$(realpath "$dir")/Quarnel-$version-setup.exe" packaging/windows/Quarnel.nsi
echo "$dir/$name.zip"
echo "$dir/Quarnel-$version-setup.exe"
