# bash completion for quarnel-cli                               -*- shell-script -*-
#
# The first word is a command (or --help, --version); after it come the command's
# options and files. Files offer the data logs (names ending in X.dat, M.dat, H.dat or
# D.dat) and folders first; only where there are none does every file come.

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

_quarnel_cli() {
    local cur prev words cword
    if declare -F _init_completion >/dev/null; then
        _init_completion || return
    else
        cur=${COMP_WORDS[COMP_CWORD]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    fi

    # The command is the first word that is not an option; "--" ends the options.
    local command="" ended="" i
    for ((i = 1; i < cword; i++)); do
        if [[ -z $ended && ${words[i]} == -* ]]; then
            [[ ${words[i]} == -- ]] && ended=1
        elif [[ -z $command ]]; then
            command=${words[i]}
        fi
    done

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
            repair) options="--dry-run --" ;;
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
