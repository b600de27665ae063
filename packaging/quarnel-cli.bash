# bash completion for quarnel-cli                               -*- shell-script -*-
#
# The first word is a command (or --help, --version); after it come the command's
# options and files. Files offer the data logs (names ending in X.dat, M.dat, H.dat or
# D.dat) and folders first; only where there are none does every file come. After -j or
# --jobs come the numbers up to the processors this shell may use.

_quarnel_cli_files() {
    local cur=$1 IFS=$'\n'
    local -a logs
    logs=($(compgen -f -X '!*[XMHD].dat' -- "$cur") $(compgen -d -- "$cur"))
    if ((${#logs[@]} == 0)); then
        logs=($(compgen -f -- "$cur"))
    fi
    COMPREPLY=("${logs[@]}")
    compopt -o filenames 2>/dev/null
}

_quarnel_cli_jobs() {
    local cur=$1 n k
    local -a numbers
    n=$(nproc 2>/dev/null) || n=1
    for ((k = 1; k <= n; k++)); do
        numbers+=("$k")
    done
    COMPREPLY=($(compgen -W "${numbers[*]}" -- "$cur"))
}

_quarnel_cli() {
    local cur prev words cword
    if declare -F _init_completion >/dev/null; then
        _init_completion || return
    else
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD - 1]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    fi

    # The command is the first word that is neither an option nor the number after -j or
    # --jobs; "--" ends the options. Bash splits "--jobs=N" into "--jobs", "=" and "N".
    local command="" ended="" i
    for ((i = 1; i < cword; i++)); do
        if [[ -z $ended && ${words[i]} == -* ]]; then
            case ${words[i]} in
                --) ended=1 ;;
                -j | --jobs)
                    if [[ ${words[i + 1]-} == = ]]; then
                        ((i += 2))
                    else
                        ((i += 1))
                    fi
                    ;;
            esac
        elif [[ -z $command ]]; then
            command=${words[i]}
        fi
    done

    # The number of files at a time: "-j N", "--jobs N", "--jobs=N" (where the word at the
    # cursor is "=" until a digit follows it).
    if [[ -z $ended ]]; then
        if [[ $prev == -j || $prev == --jobs ]]; then
            [[ $cur == = ]] && cur=""
            _quarnel_cli_jobs "$cur"
            return
        elif [[ $prev == = ]] && ((cword >= 2)) && [[ ${words[cword - 2]} == --jobs ]]; then
            _quarnel_cli_jobs "$cur"
            return
        fi
    fi

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '--help --version' -- "$cur"))
        else
            COMPREPLY=($(compgen -W 'list check repair' -- "$cur"))
        fi
        return
    fi

    if [[ -z $ended && $cur == -* ]]; then
        local options="--"
        case $command in
            list) options="--csv --" ;;
            check) options="--json --jobs -j --" ;;
            repair) options="--dry-run --json --jobs -j --" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command in
        list | check | repair) _quarnel_cli_files "$cur" ;;
    esac
} &&
    complete -F _quarnel_cli quarnel-cli

# ex: filetype=sh
