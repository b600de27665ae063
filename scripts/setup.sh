#!/usr/bin/env bash
# scripts/setup.sh [--run | --test | --package | --windows] [PACKAGE...]: installs the Debian
# packages that one use of the project needs, and only those that are missing:
#   --run      building and starting the window and the companion (scripts/run.sh)
#   --test     that, and building and running every test (scripts/test.sh); the default
#   --package  that of --run, and making and checking the Debian package (scripts/package.sh)
#   --windows  cross-building, packaging and testing the Windows build under wine
#              (scripts/build-windows.sh, scripts/test-windows.sh)
# Further arguments are extra packages (the benchmarks name theirs). Root runs apt-get
# itself; anyone else goes through sudo.
set -euo pipefail

run=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libgl-dev qt6-svg-dev qt6-translations-l10n
    fonts-arphic-uming
)
test=(
    googletest libgtest-dev libgmock-dev
    xvfb xauth xclip locales acl attr
    desktop-file-utils appstream scdoc man-db bash-completion
    file  # CPack's dependency computation, run by the package's install test
    exfatprogs exfat-fuse dosfstools  # the repair on file systems without hard links
)
package=(scdoc file lintian)
# The cross compiler with POSIX threads (std::thread), GoogleTest's sources for its own
# build, wine to run what it builds, NSIS and zip to ship it; the companion's Linux build is
# what the Windows one is compared with, and the window test needs a virtual display.
windows=(
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest
    wine wine64 nsis zip unzip xvfb xauth fonts-arphic-uming
)

use=test
if [ "${1:-}" = --run ] || [ "${1:-}" = --test ] || [ "${1:-}" = --package ] ||
    [ "${1:-}" = --windows ]; then
    use="${1#--}"
    shift
fi
packages=("${run[@]}")
case "$use" in
    test) packages+=("${test[@]}") ;;
    package) packages+=("${package[@]}") ;;
    windows) packages=(build-essential cmake ninja-build "${windows[@]}") ;;
esac
packages+=("$@")

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The sort tests compare against the collation of a real user locale as well as C.UTF-8.
if [ "$use" = test ] && ! locale -a 2>/dev/null | grep -qi '^en_US\.utf-\?8$'; then
    $sudo sed -i 's/^# *en_US.UTF-8 UTF-8/en_US.UTF-8 UTF-8/' /etc/locale.gen
    $sudo locale-gen >/dev/null
fi
