#!/usr/bin/env bash
# tests/windows/check-installer.sh SETUP_EXE: installs Quarnel silently into the current
# wine prefix, checks the programs, the Start menu entry, "Open with" for .dat and the
# uninstaller's entry, then uninstalls and checks that all of it is gone.
set -euo pipefail
setup=$(realpath "$1")
profile=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')")
appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")
installed="$profile/Programs/Quarnel"
shortcut="$appdata/Microsoft/Windows/Start Menu/Programs/Quarnel.lnk"
failures=0
check() {
    if ! eval "$2"; then
        echo "installer: $1"
        failures=$((failures + 1))
    fi
}
has_key() { wine reg query "$1" >/dev/null 2>&1; }

wine "$setup" /S
for file in quarnel.exe quarnel-cli.exe uninstall.exe README.txt; do
    check "$file not installed" "[ -f '$installed/$file' ]"
done
check "no Start menu entry" "[ -f '$shortcut' ]"
check "no Open with for .dat" "has_key 'HKCU\\Software\\Classes\\.dat\\OpenWithProgids'"
check "no open command" "wine reg query 'HKCU\\Software\\Classes\\Quarnel.DataLog\\shell\\open\\command' 2>/dev/null | grep -q quarnel.exe"
check "no uninstall entry" "has_key 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quarnel'"
check "the installed companion does not run" \
    "wine '$installed/quarnel-cli.exe' --version 2>/dev/null | grep -q '^quarnel-cli '"
# Every Notepad shows the Chinese of a text that starts with UTF-8's byte-order mark.
check "README.txt does not start with a UTF-8 byte-order mark" \
    "[ \"\$(head -c 3 '$installed/README.txt' | od -An -tx1 | tr -d ' ')\" = efbbbf ]"
check "README.txt has lines without CR LF" "! grep -qv \$'\\r\$' '$installed/README.txt'"
# The size Settings > Apps shows: what was installed, in KB.
size_value=$(wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarnel' \
    /v EstimatedSize 2>/dev/null | tr -d '\r' | awk '$1 == "EstimatedSize" {print $3}')
installed_kb=$(( $(find "$installed" -type f -printf '%s\n' | awk '{n += $1} END {print n}') / 1024 ))
check "EstimatedSize '$size_value' is not the installed files' $installed_kb KB" \
    "[ -n '$size_value' ] && [ \$(( $size_value - $installed_kb )) -ge -1 ] && [ \$(( $size_value - $installed_kb )) -le 1 ]"

# While one of the programs runs, neither the installer nor the uninstaller touches anything.
# The companion lists a log into a pipe that is read no further than its first line, and so
# stays at work for as long as a long batch of repairs would.
work=$(mktemp -d /tmp/quarnel-running.XXXXXX)
head -c 2200000 /dev/zero >"$work/still_M.dat" # 100,000 records, megabytes of listing
mkfifo "$work/listing"
wine "$installed/quarnel-cli.exe" list "$(winepath -w "$work/still_M.dat")" \
    >"$work/listing" 2>/dev/null &
companion=$!
exec 3<"$work/listing"
read -r _ <&3 # its headings: it runs
# The processes of this wine prefix whose command line has $1.
in_prefix() {
    local pid
    for pid in $(pgrep -f "$1"); do
        if [ -z "${WINEPREFIX:-}" ] ||
            tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
            return 0
        fi
    done
    return 1
}
kept() {
    for file in quarnel.exe quarnel-cli.exe uninstall.exe README.txt; do
        check "$file gone $1" "[ -f '$installed/$file' ]"
    done
    check "Start menu entry gone $1" "[ -f '$shortcut' ]"
    check "uninstall entry gone $1" \
        "has_key 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quarnel'"
}
# Run in place, as a caller that wants its status runs it, the uninstaller refuses with 2.
status=0
wine "$installed/uninstall.exe" /S "_?=$(winepath -w "$installed")" || status=$?
check "the uninstaller run in place gave status $status, not 2, while the companion ran" \
    "[ $status -eq 2 ]"
kept "after an uninstall in place while the companion ran"
# Run as Settings > Apps runs it, from a copy of itself that NSIS starts in the temporary folder.
wine "$installed/uninstall.exe" /S
for _ in $(seq 1 30); do
    in_prefix 'Un_A\.exe' || break
    sleep 1
done
kept "after an uninstall while the companion ran"
status=0
wine "$setup" /S || status=$?
check "the installer gave status $status, not 2, while the companion ran" "[ $status -eq 2 ]"
kept "after an install while the companion ran"
cat <&3 >/dev/null
exec 3<&-
status=0
wait "$companion" || status=$?
check "the companion's listing ended with status $status" "[ $status -eq 0 ]"
rm -rf "$work"

wine "$installed/uninstall.exe" /S
# The uninstaller runs on from a copy of itself: wait for it to have finished.
for _ in $(seq 1 30); do
    [ -e "$installed" ] || break
    sleep 1
done
check "files left after uninstalling" "[ ! -e '$installed' ]"
check "Start menu entry left" "[ ! -e '$shortcut' ]"
check "program class left" "! has_key 'HKCU\\Software\\Classes\\Quarnel.DataLog'"
check "uninstall entry left" "! has_key 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quarnel'"
echo "installer: $failures problems"
[ "$failures" -eq 0 ]
