#!/usr/bin/env bash
# Writes the program's shipped configuration into the program folder's config folder:
#   make-config.sh <source folder> <output config folder> <KrWindowKeys.h>
# UserConfig.ini and QuorvanePeer.ini are the readable sources turned into GBK with CRLF line ends;
# Init_UIData.data and Init_KeyWnd.data are made from windows.txt. Every window of the table must be a
# key of KrWindowKeys.h. The .data files are a 20-byte head (head size, record size, count, 0, magic
# 20140124) and fixed-size little-endian records: 36-byte layout records (group, window, kind, left, top,
# width, height, 64-bit instance 0) and 136-byte quick records (window, button, 128-byte GBK name).
set -euo pipefail

src=${1:?source folder}
out=${2:?output config folder}
keys=${3:?KrWindowKeys.h}
mkdir -p "$out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Little-endian int32 bytes of a decimal number (negative ones included).
le32() {
    local v=$(( $1 & 0xffffffff ))
    printf "\\x$(printf %02x $((v & 255)))\\x$(printf %02x $(((v >> 8) & 255)))"
    printf "\\x$(printf %02x $(((v >> 16) & 255)))\\x$(printf %02x $(((v >> 24) & 255)))"
}
zeros() { head -c "$1" /dev/zero; }
head20() { le32 20; le32 "$1"; le32 "$2"; le32 0; le32 20140124; }

# The key table's row of a window: "<group> <window> <kind> <name>", or nothing.
key_row() {
    sed -n 's/^ *{\([0-9]*\), *\([0-9]*\), *\([0-9]\), *"\([^"]*\)".*/\1 \2 \3 \4/p' "$keys" |
        awk -v g="$1" -v w="$2" '($1 == g || g == "") && $2 == w { print; exit }'
}

to_gbk_crlf() { sed 's/\r$//; s/$/\r/' "$1" | iconv -f UTF-8 -t GBK > "$2"; }

layout=() quick=()
while read -r what a b c d e f; do
    case $what in
    ''|'#'*) continue ;;
    layout)
        row=$(key_row "$a" "$b")
        [ -n "$row" ] || { echo "make-config: window $a/$b is no key of $keys" >&2; exit 1; }
        layout+=("$a $b $(echo "$row" | cut -d' ' -f3) $c $d $e $f") ;;
    quick)
        row=$(key_row "" "$a")
        [ -n "$row" ] || { echo "make-config: window $a is no key of $keys" >&2; exit 1; }
        quick+=("$a $b $(echo "$row" | cut -d' ' -f4-)") ;;
    *) echo "make-config: unknown line '$what' in windows.txt" >&2; exit 1 ;;
    esac
done < "$src/windows.txt"
[ ${#quick[@]} -le 6 ] || { echo "make-config: at most six quick windows" >&2; exit 1; }

{
    head20 36 ${#layout[@]}
    for r in "${layout[@]}"; do
        set -- $r
        for v in "$@"; do le32 "$v"; done
        zeros 8
    done
} > "$work/Init_UIData.data"

{
    head20 136 ${#quick[@]}
    for r in "${quick[@]}"; do
        read -r wnd button name <<< "$r"
        le32 "$wnd"; le32 "$button"
        printf '%s' "$name" | iconv -f UTF-8 -t GBK > "$work/name"
        n=$(stat -c %s "$work/name")
        [ "$n" -le 127 ] || { echo "make-config: name of window $wnd too long" >&2; exit 1; }
        cat "$work/name"; zeros $((128 - n))
    done
} > "$work/Init_KeyWnd.data"

to_gbk_crlf "$src/UserConfig.ini" "$work/UserConfig.ini"
to_gbk_crlf "$src/QuorvanePeer.ini" "$work/QuorvanePeer.ini"
for f in Init_UIData.data Init_KeyWnd.data UserConfig.ini QuorvanePeer.ini; do mv -f "$work/$f" "$out/$f"; done
