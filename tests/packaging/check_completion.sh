#!/usr/bin/env bash
# Loads quarnel-cli's completion into bash, with and without the bash-completion
# package's helpers, and checks what it offers for a table of command lines.
#   check_completion.sh COMPLETION_SCRIPT
set -euo pipefail
script=$(realpath "$1")
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir logs
touch -- station_M.dat day_D.dat notes.txt lower_m.dat -dash_X.dat
# After -j or --jobs: 1 up to the processors this shell may use, which the script asks
# nproc for as well.
jobs=$(seq 1 "$(nproc)" | sort | paste -sd " ")
jobs1=$(seq 1 "$(nproc)" | grep '^1' | sort | paste -sd " ")

# line (the cursor at its end) | expected offers, sorted, separated by spaces
cases=(
    "quarnel-cli re|repair"
    "quarnel-cli |check list repair"
    "quarnel-cli --|--help --version"
    "quarnel-cli list --|-- --csv"
    "quarnel-cli repair --d|--dry-run"
    "quarnel-cli check --c|"
    "quarnel-cli check |-dash_X.dat day_D.dat logs station_M.dat"
    "quarnel-cli --csv list st|station_M.dat"
    "quarnel-cli repair -- -|-dash_X.dat"
    "quarnel-cli check no|notes.txt"
    "quarnel-cli check --|-- --jobs --json"
    "quarnel-cli repair -|-- --dry-run --jobs --json -j"
    "quarnel-cli check --d|"
    "quarnel-cli list --j|"
    "quarnel-cli check -j |$jobs"
    "quarnel-cli repair --dry-run --jobs 1|$jobs1"
    "quarnel-cli check --jobs=|$jobs"
    "quarnel-cli check --jobs=1|$jobs1"
    "quarnel-cli -j |$jobs"
    "quarnel-cli -j 2 re|repair"
    "quarnel-cli --jobs=2 c|check"
    "quarnel-cli repair -j 2 --json st|station_M.dat"
    "quarnel-cli check --jobs=2 |-dash_X.dat day_D.dat logs station_M.dat"
    "quarnel-cli check -- -j |-dash_X.dat day_D.dat logs station_M.dat"
)

failures=0
for helpers in with without; do
    for row in "${cases[@]}"; do
        line=${row%%|*}
        expected=${row#*|}
        got=$(bash --norc --noprofile -c '
            [[ $1 == with ]] && source /usr/share/bash-completion/bash_completion
            source "$2"
            COMP_LINE=$3
            COMP_POINT=${#COMP_LINE}
            # Words as bash makes them: split at blanks, and "=" a word of its own.
            read -ra blank_words <<<"$COMP_LINE"
            COMP_WORDS=()
            for word in "${blank_words[@]}"; do
                while [[ $word == *=* ]]; do
                    [[ -n ${word%%=*} ]] && COMP_WORDS+=("${word%%=*}")
                    COMP_WORDS+=("=")
                    word=${word#*=}
                done
                [[ -n $word ]] && COMP_WORDS+=("$word")
            done
            [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            _quarnel_cli quarnel-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
            printf "%s\n" "${COMPREPLY[@]}" | sed "s|/$||" | sort | paste -sd " "
        ' bash "$helpers" "$script" "$line")
        if [[ $got != "$expected" ]]; then
            echo "FAIL ($helpers helpers): '$line' offers '$got', expected '$expected'" >&2
            failures=$((failures + 1))
        fi
    done
done
exit $((failures > 0))
