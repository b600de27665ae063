#!/usr/bin/env bash
# Proves that the README's two commands work on a fresh Debian 12 machine, and that the
# package its Install section makes installs there: a check to run by hand before a
# release or after changing what setup needs. It is not part of CI (it takes from a quarter
# of an hour to an hour on two cores and downloads a few hundred MiB of packages).
#
#   sudo bash scripts/fresh-check.sh [DIR]
#
# It makes a minimal Debian 12 (bookworm) root with debootstrap in DIR/rootfs (default: a
# new folder /var/tmp/quarnel-fresh.XXXXXX; it takes several GiB, so not inside the
# project), clones the committed HEAD of this checkout into /root/quarnel there, and runs
# in it, through chroot with a new user's environment:
#   run      the README's first command without a display, as over ssh: it must set up,
#            build, and end with the program's one-line "no display" message
#   test     the README's second command: set up, build, and run every test
#   window   the first command under xvfb-run: the window must come up. It runs as soon as
#            setup has brought xvfb-run (right after run, or else after test), and is
#            skipped when neither did
#   package  the package command of the README's Install section
#   install  its apt-get install of the package (with -y, and without sudo: the root has
#            none, and the check is root there)
#   version  quarnel-cli --version from the installed package
#   windows-build  the first command of the README's Windows section (set up the cross
#            build, build the executables, the zip and the installer)
#   windows-test   its second command (the tests under wine), in a network namespace of
#            its own like the window step: setup has everything by then
# The commands are read from the cloned README, so the check follows it. Each step's full
# output goes to DIR/logs/STEP.log; a failed step shows the tail of its log, and a table
# at the end gives each step's seconds and result. The exit status is 1 when any step
# failed. The root is removed at the end (the logs stay) unless FRESH_KEEP=1.
#
# Environment:
#   FRESH_MIRROR       Debian mirror for debootstrap (default: the first http(s) source for
#                      bookworm main in this machine's apt sources, else deb.debian.org)
#   FRESH_KEEP=1       keep DIR/rootfs afterwards (enter it again with the mounts that
#                      this script makes; see mount_root)
#   FRESH_WINDOW_WAIT  seconds to wait for the window (default 60)
#   FRESH_TAIL         lines of a failed step's log to show (default 40)
#
# Run it as root, or as a user with sudo: it runs itself again through sudo.

# Steps and clean-up are functions called only through run_step's "$@" and the exit trap,
# which the linter takes for unreachable code.
# shellcheck disable=SC2317
set -euo pipefail

# sudo's and root's usual PATH, even when started from a shell that lacks the sbin folders.
export PATH="/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"

if [ "$(id -u)" -ne 0 ]; then
    pass=()
    for v in FRESH_MIRROR FRESH_KEEP FRESH_WINDOW_WAIT FRESH_TAIL; do
        if [ -n "${!v+x}" ]; then
            pass+=("$v=${!v}")
        fi
    done
    exec sudo env "${pass[@]}" bash "$(realpath "$0")" "$@"
fi

src=$(cd "$(dirname "$0")/.." && pwd -P)
# What is checked: the commit at the start, whatever is committed meanwhile.
head=$(git -c safe.directory="$src" -C "$src" rev-parse HEAD)
window_wait=${FRESH_WINDOW_WAIT:-60}
tail_lines=${FRESH_TAIL:-40}
keep=${FRESH_KEEP:-0}
check_start=$(date +%s)

if [ "$#" -gt 1 ]; then
    echo "usage: $0 [DIR]" >&2
    exit 2
fi
if [ "$#" -eq 1 ]; then
    mkdir -p "$1"
    work=$(realpath "$1")
else
    work=$(mktemp -d /var/tmp/quarnel-fresh.XXXXXX)
fi
# The folder ends up in mount and rm commands: only plain names, and never the project.
if ! [[ $work =~ ^/[A-Za-z0-9._/+-]+$ ]] || [ "$work" = / ]; then
    echo "fresh-check: $work: use a folder whose path has only letters, digits and ._/+-" >&2
    exit 2
fi
if [ "$work" = "$src" ] || [[ $work == "$src"/* ]]; then
    echo "fresh-check: $work is inside the project; the root is large: give a folder elsewhere" >&2
    exit 2
fi
root="$work/rootfs"
logs="$work/logs"
if [ -e "$root" ] && [ -n "$(ls -A "$root")" ]; then
    echo "fresh-check: $root is not empty; remove it or give another folder" >&2
    exit 2
fi
mkdir -p "$root" "$logs"

steps=()
secs=()
results=()
failed=0
step_pid=""
step_name=""
step_start=0
step_ok=0

# --- the fresh root's processes and mounts -------------------------------------------

# Processes whose root is the fresh root: everything the check started inside it.
root_pids() {
    local p r
    for p in /proc/[0-9]*; do
        r=$(readlink "$p/root" 2>/dev/null) || continue
        if [ "$r" = "$root" ] || [[ $r == "$root"/* ]]; then
            echo "${p#/proc/}"
        fi
    done
}

stop_root_processes() {
    local pids i
    pids=$(root_pids)
    [ -n "$pids" ] || return 0
    # shellcheck disable=SC2086 # a list of numbers
    kill -TERM $pids 2>/dev/null || true
    for ((i = 0; i < 10; i++)); do
        pids=$(root_pids)
        [ -n "$pids" ] || return 0
        sleep 1
    done
    # shellcheck disable=SC2086
    kill -KILL $pids 2>/dev/null || true
    sleep 1
}

mounts_under_root() {
    awk -v r="$root" '$5 == r || index($5, r "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r
}

unmount_root() {
    local m pass
    for ((pass = 0; pass < 3; pass++)); do
        [ -n "$(mounts_under_root)" ] || return 0
        while read -r m; do
            umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true
        done < <(mounts_under_root)
    done
    [ -z "$(mounts_under_root)" ]
}

# What builds, tests, apt and Xvfb need of a running system. Recursive binds are made
# slaves, so that unmounting them here never reaches the host's own /dev or /sys.
mount_root() {
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --make-rslave "$root/sys"
    mount --rbind /dev "$root/dev"
    mount --make-rslave "$root/dev"
    if ! mountpoint -q "$root/dev/pts"; then
        mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
    fi
    if ! mountpoint -q "$root/dev/shm"; then
        mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
    fi
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    if [ ! -s "$root/etc/hosts" ]; then
        cp -L /etc/hosts "$root/etc/hosts"
    fi
    mounts_under_root | sort
}

# Runs a command line with bash in a folder of the fresh root, in the environment of a
# new user's login: nothing of this shell's (no DISPLAY, no CI), a plain PATH and locale.
in_root() {
    # shellcheck disable=SC2016 # expanded by the shell in the root
    chroot "$root" /usr/bin/env -i \
        HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM=dumb LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/bash -c 'cd "$1" && eval "$2"' fresh-check "$1" "$2"
}

# --- steps ------------------------------------------------------------------------------

record() {  # NAME SECONDS RESULT
    steps+=("$1")
    secs+=("$2")
    results+=("$3")
    case "$3" in
        ok | skipped*) ;;
        *) failed=1 ;;
    esac
}

# run_step NAME [--last-line REGEX] COMMAND...: runs the command with its output in
# NAME.log and records its time and result. With --last-line the step is judged by the
# last line it printed, not by its exit status. Sets step_ok to 1 or 0. The command runs
# in the background so that a signal to this script is handled at once, not at the end of
# an hour's build. Called as a plain statement (never in an if, || or &&), so that a step
# written as a shell function still stops at its first failing command: bash turns errexit
# off in the functions called from such places, background ones included.
run_step() {
    local name=$1 expect="" start end rc=0 result last
    shift
    if [ "$1" = --last-line ]; then
        expect=$2
        shift 2
    fi
    local log="$logs/$name.log"
    echo "==> $name: $* (log: $log)"
    start=$(date +%s)
    step_name=$name
    step_start=$start
    "$@" >"$log" 2>&1 </dev/null &
    step_pid=$!
    wait "$step_pid" || rc=$?
    step_pid=""
    end=$(date +%s)
    if [ -n "$expect" ]; then
        last=$(grep -v '^[[:space:]]*$' "$log" | tail -n 1 || true)
        if [[ $last =~ $expect ]]; then
            result=ok
            echo "    last line (exit $rc): $last"
        else
            result="FAILED (exit $rc; last line not the expected one)"
        fi
    elif [ "$rc" -eq 0 ]; then
        result=ok
    else
        result="FAILED (exit $rc)"
    fi
    record "$name" "$((end - start))" "$result"
    echo "    $name: $result in $((end - start)) s (check so far: $((end - check_start)) s)"
    step_ok=1
    if [ "$result" != ok ]; then
        step_ok=0
        echo "    ---- last $tail_lines lines of $log ----"
        tail -n "$tail_lines" "$log" | sed 's/^/    | /'
        echo "    ----"
    fi
}

skip() {  # NAME REASON
    record "$1" - "skipped ($2)"
    echo "==> $1: skipped ($2)"
}

summary() {
    local i
    echo
    echo "Fresh Debian 12 check of $(git -c safe.directory="$src" -C "$src" log -1 --format='%h %s' "$head")"
    printf '%-12s %8s  %s\n' step seconds result
    for i in "${!steps[@]}"; do
        printf '%-12s %8s  %s\n' "${steps[$i]}" "${secs[$i]}" "${results[$i]}"
    done
    printf '%-12s %8s\n' total "$(($(date +%s) - check_start))"
    echo "Logs: $logs"
}

finish() {
    local rc=$?
    trap - EXIT INT TERM
    if [ -n "$step_pid" ]; then
        kill -TERM "$step_pid" 2>/dev/null || true
        record "$step_name" "$(($(date +%s) - step_start))" "FAILED (interrupted)"
    fi
    if ((${#steps[@]})); then
        summary
    fi
    stop_root_processes
    if ! unmount_root; then
        echo "fresh-check: still mounted under $root, so it is kept:" >&2
        mounts_under_root >&2
        exit 1
    fi
    if [ "$keep" = 1 ]; then
        echo "Root kept: $root"
    else
        echo "Removing $root"
        rm -rf --one-file-system "$root"
    fi
    exit "$rc"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The first http(s) source of bookworm main in this machine's apt sources, one-line
# (.list) or deb822 (.sources), in the order apt reads them.
find_mirror() {
    local f m
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*; do
        [ -f "$f" ] || continue
        case "$f" in
            *.list)
                m=$(awk '
                    { sub(/#.*/, ""); gsub(/\[[^]]*\]/, "") }
                    $1 == "deb" && $3 == "bookworm" && $2 ~ /^https?:\/\// {
                        for (i = 4; i <= NF; i++) if ($i == "main") { print $2; exit }
                    }' "$f")
                ;;
            *.sources)
                m=$(awk '
                    function has(list, word) { return (" " list " ") ~ ("[ \t]" word "[ \t]") }
                    function flush(   n, i, u) {
                        if (has(f["types"], "deb") && tolower(f["enabled"]) != "no" &&
                            has(f["suites"], "bookworm") && has(f["components"], "main")) {
                            n = split(f["uris"], u, /[ \t]+/)
                            for (i = 1; i <= n; i++) if (u[i] ~ /^https?:\/\//) { print u[i]; done = 1; exit }
                        }
                        split("", f); key = ""
                    }
                    /^#/ { next }
                    /^[ \t]*$/ { flush(); next }
                    /^[ \t]/ { if (key != "") f[key] = f[key] " " $0; next }
                    { key = tolower($0); sub(/:.*/, "", key); v = $0; sub(/^[^:]*:[ \t]*/, "", v); f[key] = v }
                    END { if (!done) flush() }' "$f")
                ;;
            *) m="" ;;
        esac
        if [ -n "$m" ]; then
            echo "$m"
            return 0
        fi
    done
    return 1
}

# The lines of the first ```sh block after the first line matching HEADING (from the top
# when empty), with their comments taken off.
readme_commands() {  # HEADING FILE
    awk -v after="$1" '
        BEGIN { armed = (after == "") }
        !armed { if ($0 ~ after) armed = 1; next }
        inblock && /^```/ { exit }
        inblock { print; next }
        /^```sh[ \t]*$/ { inblock = 1 }' "$2" |
        sed -E 's/[[:space:]]+#.*$//; s/[[:space:]]+$//'
}

install_host_tools() {
    local missing=() t
    for t in debootstrap git; do
        if ! command -v "$t" >/dev/null; then
            missing+=("$t")
        fi
    done
    if ((${#missing[@]})); then
        DEBIAN_FRONTEND=noninteractive apt-get update -q
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
    command -v debootstrap git
}

clone_project() {
    # Only what is committed, as a fresh clone has it: others' edits in the work tree stay out.
    git -c safe.directory="$src" clone --no-checkout --no-hardlinks "$src" "$root/root/quarnel"
    git -C "$root/root/quarnel" -c advice.detachedHead=false checkout --detach "$head"
    git -C "$root/root/quarnel" log -1 --format='%H %s'
}

# The first command under a virtual display, in a network namespace of its own: X servers
# also listen on abstract sockets, which belong to the network namespace, while xvfb-run -a
# picks its display number by the lock files in the root's own /tmp; sharing the host's
# namespace would clash with the host's virtual displays. Setup has everything by now, so
# the namespace needs no network. The window is looked for with the host's xwininfo (the
# root has none, and installing it there would spoil the fresh test); without it, the
# program still running after the wait is taken as its window being up.
window_check() {  # SECONDS COMMAND
    local wait_s=$1 cmd=$2 pid i lock display id seen="" rc=0
    ip link set lo up 2>/dev/null || true
    in_root /root/quarnel "xvfb-run -a -f /tmp/fresh-check.Xauthority $cmd" &
    pid=$!
    for ((i = 1; i <= wait_s; i++)); do
        sleep 1
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" || rc=$?
            echo "fresh-check: the program ended after ${i} s with exit $rc, before any window was seen"
            return 1
        fi
        if command -v xwininfo >/dev/null; then
            lock=$(find "$root/tmp" -maxdepth 1 -name '.X*-lock' -print -quit)
            [ -n "$lock" ] || continue
            display=${lock##*/.X}
            display=":${display%-lock}"
            export DISPLAY=$display XAUTHORITY="$root/tmp/fresh-check.Xauthority"
            # Qt makes hidden helper windows first; the window is the viewable one of the
            # program's class.
            for id in $(xwininfo -root -tree 2>/dev/null | awk 'tolower($0) ~ /\("quarnel" / { print $1 }'); do
                if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
                    xwininfo -root -tree | grep -F "$id"
                    seen=yes
                fi
            done
            if [ -n "$seen" ]; then
                echo "fresh-check: the window is up on $display after ${i} s"
                break
            fi
        fi
    done
    stop_root_processes
    wait "$pid" || true
    if [ -n "$seen" ]; then
        return 0
    fi
    if command -v xwininfo >/dev/null; then
        echo "fresh-check: no Quarnel window after ${wait_s} s"
        return 1
    fi
    echo "fresh-check: still running after ${wait_s} s (no xwininfo on the host to look for the window)"
}

# The Windows tests start virtual displays of their own (xvfb-run -a): a namespace of their
# own for the same reason as the window check's.
windows_test_step() {  # COMMAND
    # shellcheck disable=SC2016 # expanded by the shell in the namespace
    unshare --net bash -c "$(declare -f in_root)"'
        ip link set lo up 2>/dev/null || true
        root=$1; shift; in_root /root/quarnel "$1"' fresh-windows "$root" "$@"
}

window_step() {  # SECONDS COMMAND
    # shellcheck disable=SC2016 # expanded by the shell in the namespace
    unshare --net bash -c "$(declare -f in_root root_pids stop_root_processes window_check)"'
        root=$1; shift; window_check "$@"' fresh-window "$root" "$@"
}

# --- the check ----------------------------------------------------------------------------

echo "Fresh Debian 12 check of $src at ${head:0:7} in $work"

run_step host-tools install_host_tools
[ "$step_ok" = 1 ] || exit 1

mirror=${FRESH_MIRROR:-}
if [ -z "$mirror" ]; then
    mirror=$(find_mirror) || mirror=http://deb.debian.org/debian
fi
echo "Mirror: $mirror"

run_step debootstrap debootstrap --variant=minbase bookworm "$root" "$mirror"
[ "$step_ok" = 1 ] || exit 1
run_step mount mount_root
[ "$step_ok" = 1 ] || exit 1
run_step clone clone_project
[ "$step_ok" = 1 ] || exit 1

readme="$root/root/quarnel/README.md"
mapfile -t top < <(readme_commands "" "$readme" | head -n 2)
mapfile -t install < <(readme_commands '^## Install' "$readme" | head -n 2)
mapfile -t windows < <(readme_commands '^## Windows' "$readme" | head -n 2)
if [ "${#top[@]}" -ne 2 ] || [ -z "${top[0]}" ] || [ -z "${top[1]}" ] ||
    [ "${#install[@]}" -ne 2 ] || [ -z "${install[0]}" ] || [ -z "${install[1]}" ] ||
    [ "${#windows[@]}" -ne 2 ] || [ -z "${windows[0]}" ] || [ -z "${windows[1]}" ]; then
    echo "fresh-check: the README's commands were not found (first sh block, and the ones under ## Install and ## Windows)" >&2
    exit 1
fi
run_cmd=${top[0]}
test_cmd=${top[1]}
package_cmd=${install[0]}
install_cmd=${install[1]#sudo }
if [[ $install_cmd =~ ^apt(-get)?\ install\  ]] && ! [[ $install_cmd =~ \ -y\  ]]; then
    install_cmd=${install_cmd/ install / install -y }
fi
printf 'README: run: %s\n        test: %s\n        package: %s\n        install: %s\n' \
    "$run_cmd" "$test_cmd" "$package_cmd" "$install_cmd"
printf '        windows build: %s\n        windows test: %s\n' "${windows[0]}" "${windows[1]}"

run_step run --last-line 'no display' in_root /root/quarnel "$run_cmd"
run_ok=$step_ok

window_done=0
try_window() {
    if [ "$window_done" = 0 ] && [ -x "$root/usr/bin/xvfb-run" ]; then
        window_done=1
        run_step window window_step "$window_wait" "$run_cmd"
    fi
}

if [ "$run_ok" = 1 ]; then
    try_window
fi

run_step test in_root /root/quarnel "$test_cmd"

if [ "$run_ok" != 1 ]; then
    skip window "the first command failed"
else
    try_window
    if [ "$window_done" = 0 ]; then
        skip window "setup brought no xvfb-run"
    fi
fi

run_step package in_root /root/quarnel "$package_cmd"
if [ "$step_ok" = 1 ]; then
    run_step install in_root /root/quarnel "DEBIAN_FRONTEND=noninteractive $install_cmd"
    if [ "$step_ok" = 1 ]; then
        run_step version in_root / 'command -v quarnel-cli && quarnel-cli --version'
        sed 's/^/    /' "$logs/version.log"
    else
        skip version "the package did not install"
    fi
else
    skip install "no package"
    skip version "no package"
fi

run_step windows-build in_root /root/quarnel "${windows[0]}"
if [ "$step_ok" = 1 ]; then
    run_step windows-test windows_test_step "${windows[1]}"
else
    skip windows-test "the Windows build failed"
fi

exit "$failed"
