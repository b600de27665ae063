#!/usr/bin/env bash
# Checks what `cmake --install` puts on a desktop, one case a run:
#   check_install.sh CASE BUILD_DIR SOURCE_DIR APP_ID VERSION
# Each case installs the build into a prefix of its own, so that cases run side by side.
set -euo pipefail
case_name=$1 build=$2 source=$3 id=$4 version=$5

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
export LC_ALL=C.UTF-8

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Every file the install should hold, and nothing else.
tree() {
    local expected=(
        bin/quarnel
        bin/quarnel-cli
        share/applications/$id.desktop
        share/bash-completion/completions/quarnel-cli
        share/doc/quarnel/changelog.gz
        share/doc/quarnel/copyright
        share/icons/hicolor/scalable/apps/$id.svg
        share/man/man1/quarnel-cli.1.gz
        share/man/man1/quarnel.1.gz
        share/metainfo/$id.metainfo.xml
        share/mime/packages/$id.xml
    )
    local size
    for size in 16 24 32 48 64 128 256; do
        expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
    done
    diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) ||
        fail "the install tree differs from the list above (< missing, > unexpected)"

    local program
    for program in quarnel quarnel-cli; do
        [[ -x $prefix/bin/$program ]] || fail "bin/$program is not executable"
    done
    [[ $("$prefix/bin/quarnel-cli" --version) == "quarnel-cli $version" ]] ||
        fail "quarnel-cli --version does not say $version"

    # Each image is as large as the folder it stands in says: the PNG header's width
    # and height, big-endian at bytes 16 and 20.
    for size in 16 24 32 48 64 128 256; do
        local png=$share/icons/hicolor/${size}x${size}/apps/$id.png
        local dims
        dims=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')
        [[ $dims == "0 0 $((size >> 8)) $((size & 255)) 0 0 $((size >> 8)) $((size & 255))" ]] ||
            fail "$png is not $size x $size (header bytes: $dims)"
    done
    grep -q "<release version=\"$version\"" "$share/metainfo/$id.metainfo.xml" ||
        fail "the metainfo's release is not $version"
}

validate() {
    local out
    out=$(desktop-file-validate "$share/applications/$id.desktop" 2>&1) ||
        fail "desktop-file-validate: $out"
    # Hints are advice (such as two main categories), not faults.
    if grep -v ': hint: ' <<<"$out" | grep -q .; then
        fail "desktop-file-validate: $out"
    fi
    out=$(appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" 2>&1) ||
        fail "appstreamcli validate: $out"
    if grep -E '^[EWI]: ' <<<"$out"; then
        fail "appstreamcli validate: $out"
    fi

    # The file type: the database compiles without complaint, and the globs stay
    # case-sensitive and lighter than the default weight of 50.
    out=$(XDG_DATA_DIRS=$share update-mime-database "$share/mime" 2>&1) || fail "update-mime-database: $out"
    [[ -z $out ]] || fail "update-mime-database: $out"
    local letter
    for letter in X M H D; do
        grep -qx "20:application/x-quarnel-datalog:\*$letter.dat:cs" "$share/mime/globs2" ||
            fail "no case-sensitive glob *$letter.dat of weight 20 in globs2"
    done
    grep -q "^Exec=quarnel %f$" "$share/applications/$id.desktop" || fail "Exec is not 'quarnel %f'"
    grep -q "^Icon=$id$" "$share/applications/$id.desktop" || fail "Icon is not $id"
    grep -q "^MimeType=application/x-quarnel-datalog;$" "$share/applications/$id.desktop" ||
        fail "the desktop entry does not name the logs' type"
}

manual() {
    local page out
    for page in quarnel quarnel-cli; do
        # man --warnings reports troff's complaints on stderr.
        out=$(MANWIDTH=80 man --warnings -l "$share/man/man1/$page.1.gz" 2>&1 >/dev/null) ||
            fail "man $page: $out"
        [[ -z $out ]] || fail "man $page warns: $out"
    done
    # Every option that quarnel-cli's help names has its place in the manual.
    local text option
    text=$(MANWIDTH=200 man -l "$share/man/man1/quarnel-cli.1.gz" 2>/dev/null)
    for option in $("$prefix/bin/quarnel-cli" --help | grep -oE -- '--[a-z-]+|\b(list|check|repair)\b' | sort -u); do
        grep -qe "$option" <<<"$text" || fail "the manual of quarnel-cli does not name $option"
    done
    grep -q "Quarnel $version" <<<"$text" || fail "the manual does not carry version $version"
}

# The Debian package as CPack makes it: its name, its control fields and its files,
# which are the install tree's under /usr.
deb() {
    cpack -G DEB -B "$prefix/package" --config "$build/CPackConfig.cmake" >/dev/null ||
        fail "cpack could not make the package"
    local deb=$prefix/package/quarnel_${version}_$(dpkg --print-architecture).deb
    [[ -f $deb ]] || fail "no $(basename "$deb"): $(ls "$prefix/package")"
    local field expected
    for field in "Package:quarnel" "Version:$version" "Section:utils" "Priority:optional"; do
        expected=${field#*:}
        [[ $(dpkg-deb -f "$deb" "${field%%:*}") == "$expected" ]] ||
            fail "${field%%:*} is not $expected"
    done
    [[ $(dpkg-deb -f "$deb" Maintainer) == *Quarnel* ]] || fail "the maintainer does not name the project"
    local depends
    depends=$(dpkg-deb -f "$deb" Depends)
    for expected in fonts-arphic-uming qt6-translations-l10n libqt6widgets6 libc6; do
        [[ ", $depends," == *", $expected "* || ", $depends," == *", $expected,"* ]] ||
            fail "Depends lacks $expected: $depends"
    done
    diff <(cd "$prefix" && find bin share -type f | sed 's|^|usr/|' | sort) \
        <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort) ||
        fail "the package's files differ from the install tree (< tree only, > package only)"
}

case $case_name in
    tree) tree ;;
    deb) deb ;;
    validate) validate ;;
    manual) manual ;;
    *) fail "no case $case_name" ;;
esac
