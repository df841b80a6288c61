#!/usr/bin/env bash
# Makes every image of images.list with ImageMagick.
#   make-theme.sh <bin folder> <resource folder>
# Theme images go to <bin>/config/Skin/100 and <bin>/config/Skin/101, the files beside the program to
# <bin>/config/icon (a few to <bin> itself), the program's resource images to <resource folder> together
# with KrThemeRes.rc, a resource script fragment that names them (id PNG "path"). A library's own images (place lib:<Library>)
# go to <resource folder>/<Library> with their own fragment <resource folder>/<Library>Res.rc, which only
# that library includes, so its ids never meet the program's.
# The output depends only on this script, images.list and the font: no dates are written into the files.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:?bin folder}
res=${2:?resource folder}
list=$here/images.list

command -v convert >/dev/null || { echo "make-theme: ImageMagick's convert is missing (scripts/setup.sh installs it)" >&2; exit 1; }
FONT=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
[ -f "$FONT" ] || FONT=$(fc-match -f '%{file}' 'WenQuanYi Micro Hei' 2>/dev/null || true)
[ -n "$FONT" ] && [ -f "$FONT" ] || { echo "make-theme: no CJK font (fonts-wqy-microhei)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Same bytes on every run: no time chunks, no comments.
STABLE=(-strip -define png:exclude-chunks=date,time,tEXt,zTXt,iTXt)

# ---- palettes. Theme 100: crimson with a pale blue highlight; theme 101: lake blue. The resource
# images and the files beside the program use the house blue.
palette() {
    case $1 in
    100) DARK='#3F1212' MAIN='#5C1C1C' MID='#8A3030' LIGHT='#B85A5A' PALE='#F6EDED' ACCENT='#C1D2EE' ;;
    101) DARK='#1E5570' MAIN='#2E7493' MID='#64A4BF' LIGHT='#8EC3D8' PALE='#EEF6FA' ACCENT='#DDEFF6' ;;
    *)   DARK='#163E63' MAIN='#1F5A8C' MID='#3B7CB6' LIGHT='#6FA4D2' PALE='#EEF3F9' ACCENT='#D6E6F5' ;;
    esac
}

# out w h top bottom border radius [text colour] [label] [pointsize]
rounded() {
    local out=$1 w=$2 h=$3 top=$4 bot=$5 border=$6 r=$7 tc=${8:-none} label=${9:-} ps=${10:-}
    local args=()
    if [ -n "$label" ]; then
        [ -n "$ps" ] || ps=$(( h * 5 / 11 )); [ "$ps" -gt 16 ] && ps=16
        args=(-font "$FONT" -pointsize "$ps" -fill "$tc" -stroke none -gravity center -annotate +0+0 "${label//\~/ }")
    fi
    convert -size "${w}x${h}" "gradient:${top}-${bot}" \
        \( -size "${w}x${h}" xc:black -fill white -draw "roundrectangle 0,0,$((w - 1)),$((h - 1)),$r,$r" \) \
        -alpha off -compose CopyOpacity -composite -compose over \
        -fill none -stroke "$border" -strokewidth 1 -draw "roundrectangle 0,0,$((w - 1)),$((h - 1)),$r,$r" \
        "${args[@]}" "PNG32:$out"
}

# Strip of frames: append the frame files f0..fN-1 of $work/<tag>-i.png into out.
strip() {
    local out=$1 tag=$2 n=$3 files=() i
    for ((i = 0; i < n; i++)); do files+=("$work/$tag-$i.png"); done
    if [[ $out == *.bmp ]]; then convert "${files[@]}" +append -alpha off -type TrueColor "${STABLE[@]}" "BMP3:$out"
    else convert "${files[@]}" +append "${STABLE[@]}" "PNG32:$out"; fi
}

# State colours of a push button: normal, hover, pressed, disabled.
button_frames() {  # tag w h label primary-look
    local tag=$1 w=$2 h=$3 label=$4 r=4
    rounded "$work/$tag-0.png" "$w" "$h" "$LIGHT" "$MAIN" "$DARK" $r white "$label"
    rounded "$work/$tag-1.png" "$w" "$h" "$LIGHT" "$MID" "$DARK" $r white "$label"
    rounded "$work/$tag-2.png" "$w" "$h" "$MAIN" "$DARK" "$DARK" $r '#F0F0F0' "$label"
    rounded "$work/$tag-3.png" "$w" "$h" '#E4E4E4' '#C8C8C8' '#A8A8A8' $r '#8C8C8C' "$label"
}
button2_frames() {  # a quieter secondary button: light face, dark text
    local tag=$1 w=$2 h=$3 label=$4 r=4
    rounded "$work/$tag-0.png" "$w" "$h" '#FFFFFF' '#E6E6E6' '#9C9C9C' $r '#262626' "$label"
    rounded "$work/$tag-1.png" "$w" "$h" '#FFFFFF' "$ACCENT" "$MID" $r '#262626' "$label"
    rounded "$work/$tag-2.png" "$w" "$h" '#D8D8D8' '#F0F0F0' "$DARK" $r '#262626' "$label"
    rounded "$work/$tag-3.png" "$w" "$h" '#EEEEEE' '#DDDDDD' '#BDBDBD' $r '#9A9A9A' "$label"
}
# The trade buttons' light faces (the button draws dark and coloured texts over them); a tint colour
# marks the selected look with a wash and a rim of that colour.
trade_frames() {  # tag w h tint|plain
    local tag=$1 w=$2 h=$3 tint=$4 r=4 i
    rounded "$work/$tag-0.png" "$w" "$h" '#FFFFFF' '#E3E8EF' '#9AA6B2' $r
    rounded "$work/$tag-1.png" "$w" "$h" '#FFFFFF' "$ACCENT" "$MID" $r
    rounded "$work/$tag-2.png" "$w" "$h" '#D5DCE5' '#F5F7FA' "$DARK" $r
    rounded "$work/$tag-3.png" "$w" "$h" '#EEEEEE' '#DCDCDC' '#BDBDBD' $r
    [ "$tint" = plain ] && return 0
    for i in 0 1 2; do
        convert "$work/$tag-$i.png" -fill "$tint" -colorize 14 -fill none -stroke "$tint" -strokewidth 2 \
            -draw "roundrectangle 1,1,$((w - 2)),$((h - 2)),$r,$r" "PNG32:$work/$tag-$i.png"
    done
}
# Bar buttons sit on the dark bar: transparent at rest, a soft glass face under the mouse.
barbutton_frames() {
    local tag=$1 w=$2 h=$3 label=$4 ps=15
    local txt=(-font "$FONT" -pointsize $ps -stroke none -gravity center -fill white -annotate +0+0 "$label")
    convert -size "${w}x${h}" xc:none "${txt[@]}" "PNG32:$work/$tag-0.png"
    convert -size "${w}x${h}" xc:none -fill '#FFFFFF38' -stroke '#FFFFFF70' -draw "roundrectangle 0,0,$((w - 1)),$((h - 1)),4,4" \
        "${txt[@]}" "PNG32:$work/$tag-1.png"
    convert -size "${w}x${h}" xc:none -fill '#00000040' -stroke '#FFFFFF50' -draw "roundrectangle 0,0,$((w - 1)),$((h - 1)),4,4" \
        "${txt[@]}" "PNG32:$work/$tag-2.png"
    convert -size "${w}x${h}" xc:none -font "$FONT" -pointsize $ps -stroke none -gravity center -fill '#FFFFFF70' \
        -annotate +0+0 "$label" "PNG32:$work/$tag-3.png"
}
smallbutton_frames() {
    local tag=$1 w=$2 h=$3 label=$4
    rounded "$work/$tag-0.png" "$w" "$h" '#FFFFFF' "$PALE" "$MID" 3 "$DARK" "$label" 11
    rounded "$work/$tag-1.png" "$w" "$h" '#FFFFFF' "$ACCENT" "$MAIN" 3 "$DARK" "$label" 11
    rounded "$work/$tag-2.png" "$w" "$h" "$ACCENT" "$LIGHT" "$DARK" 3 "$DARK" "$label" 11
    rounded "$work/$tag-3.png" "$w" "$h" '#F0F0F0' '#E0E0E0' '#C0C0C0' 3 '#A0A0A0' "$label" 11
}

# The strategy kind buttons of the builder: the quiet button face (the button writes the kind's name in its
# middle) with a small price path in the top right corner showing what the kind expects of the underlying.
kindbutton_frames() {  # tag w h path: up, down, notup, notdown, smallup, smalldown, range, breakout, custom
    local tag=$1 w=$2 h=$3 path=$4 i x0 y0 pts
    button2_frames $tag "$w" "$h" ""
    x0=$((w - 26)) y0=4
    case $path in
        up)        pts="$x0,$((y0 + 10)) $((x0 + 8)),$((y0 + 7)) $((x0 + 14)),$((y0 + 8)) $((x0 + 22)),$y0" ;;
        down)      pts="$x0,$y0 $((x0 + 8)),$((y0 + 3)) $((x0 + 14)),$((y0 + 2)) $((x0 + 22)),$((y0 + 10))" ;;
        notup)     pts="$x0,$((y0 + 6)) $((x0 + 8)),$((y0 + 5)) $((x0 + 14)),$((y0 + 8)) $((x0 + 22)),$((y0 + 9))" ;;
        notdown)   pts="$x0,$((y0 + 4)) $((x0 + 8)),$((y0 + 5)) $((x0 + 14)),$((y0 + 2)) $((x0 + 22)),$((y0 + 1))" ;;
        smallup)   pts="$x0,$((y0 + 8)) $((x0 + 11)),$((y0 + 6)) $((x0 + 22)),$((y0 + 3))" ;;
        smalldown) pts="$x0,$((y0 + 2)) $((x0 + 11)),$((y0 + 4)) $((x0 + 22)),$((y0 + 7))" ;;
        range)     pts="$x0,$((y0 + 5)) $((x0 + 6)),$((y0 + 3)) $((x0 + 12)),$((y0 + 7)) $((x0 + 17)),$((y0 + 4)) $((x0 + 22)),$((y0 + 5))" ;;
        breakout)  pts="$x0,$((y0 + 10)) $((x0 + 7)),$((y0 + 5)) $((x0 + 15)),$((y0 + 5)) $((x0 + 22)),$y0" ;;
        *)         pts="$x0,$((y0 + 9)) $((x0 + 5)),$((y0 + 2)) $((x0 + 11)),$((y0 + 9)) $((x0 + 16)),$((y0 + 2)) $((x0 + 22)),$((y0 + 9))" ;;
    esac
    for i in 0 1 2 3; do
        local ink=$MAIN
        [ $i = 3 ] && ink='#A8A8A8'
        convert "$work/$tag-$i.png" -fill none -stroke "$ink" -strokewidth 1.6 -draw "polyline $pts" "PNG32:$work/$tag-$i.png"
    done
}

# Small white glyphs of the window buttons and the site button, drawn on a transparent face.
glyph_draw() {  # kind w h colour -> draw arguments in GLYPH
    local k=$1 w=$2 h=$3 c=$4 cx=$(($2 / 2)) cy=$(($3 / 2))
    case $k in
    close) GLYPH=(-stroke "$c" -strokewidth 1.6 -draw "line $((cx - 4)),$((cy - 4)) $((cx + 4)),$((cy + 4))" -draw "line $((cx + 4)),$((cy - 4)) $((cx - 4)),$((cy + 4))") ;;
    min)   GLYPH=(-stroke "$c" -strokewidth 1.6 -draw "line $((cx - 4)),$((cy + 3)) $((cx + 4)),$((cy + 3))") ;;
    pin)   GLYPH=(-stroke "$c" -strokewidth 1.4 -fill none -draw "rectangle $((cx - 2)),$((cy - 5)) $((cx + 2)),$((cy + 1))" -draw "line $((cx - 4)),$((cy + 1)) $((cx + 4)),$((cy + 1))" -draw "line $cx,$((cy + 1)) $cx,$((cy + 5))") ;;
    unpin) GLYPH=(-stroke "$c" -strokewidth 1.4 -fill "$c" -draw "rectangle $((cx - 2)),$((cy - 5)) $((cx + 2)),$((cy + 1))" -draw "line $((cx - 4)),$((cy + 1)) $((cx + 4)),$((cy + 1))" -draw "line $cx,$((cy + 1)) $cx,$((cy + 5))") ;;
    site)  GLYPH=(-stroke "$c" -strokewidth 1 -fill none -draw "circle $cx,$cy $cx,$((cy - 5))" -draw "ellipse $cx,$cy 2,5 0,360" -draw "line $((cx - 5)),$cy $((cx + 5)),$cy") ;;
    esac
}
glyph_frames() {
    local tag=$1 w=$2 h=$3 kind=$4 i bg
    local faces=(none '#FFFFFF40' '#00000050' none) inks=(white white '#F0F0F0' '#FFFFFF66')
    [ "$kind" = close ] && faces[1]='#E0443ACC' && faces[2]='#B02A22DD'
    for i in 0 1 2 3; do
        bg=()
        [ "${faces[$i]}" != none ] && bg=(-fill "${faces[$i]}" -stroke none -draw "roundrectangle 0,0,$((w - 1)),$((h - 1)),2,2")
        glyph_draw "$kind" "$w" "$h" "${inks[$i]}"
        convert -size "${w}x${h}" xc:none "${bg[@]}" "${GLYPH[@]}" "PNG32:$work/$tag-$i.png"
    done
}

check_frames() {
    local tag=$1 w=$2 h=$3 i
    local fills=('#FFFFFF' '#FFFFFF' '#FFFFFF' '#E6E6E6' '#FFFFFF' '#E6E6E6')
    local borders=('#8C8C8C' "$MID" '#8C8C8C' '#BDBDBD' "$MID" '#BDBDBD')
    local ticks=(none none "$MAIN" none "$MID" '#A0A0A0')
    for i in 0 1 2 3 4 5; do
        local t=()
        [ "${ticks[$i]}" != none ] && t=(-stroke "${ticks[$i]}" -strokewidth 2 -fill none -draw "polyline 3,6 5,9 10,3")
        convert -size "${w}x${h}" xc:none -fill "${fills[$i]}" -stroke "${borders[$i]}" -draw "rectangle 0,0 $((w - 1)),$((h - 1))" \
            "${t[@]}" "PNG32:$work/$tag-$i.png"
    done
}

light_frames() {
    local tag=$1 w=$2 h=$3 c=$4 i
    local rings=(none '#FFFFFF' '#404040' none)
    for i in 0 1 2 3; do
        local col=$c
        [ "$i" = 3 ] && col='#BDBDBD'
        convert -size "${w}x${h}" xc:none -fill "$col" -stroke "${rings[$i]}" -draw "circle 4,4 4,0.5" \
            -fill '#FFFFFF90' -stroke none -draw "circle 3,3 3,2" "PNG32:$work/$tag-$i.png"
    done
}

editbg_frames() {
    local tag=$1 w=$2 h=$3
    convert -size "${w}x${h}" xc:none -fill white -stroke '#A8A8A8' -draw "roundrectangle 0,0,$((w - 1)),$((h - 1)),3,3" "PNG32:$work/$tag-0.png"
    convert -size "${w}x${h}" xc:none -fill white -stroke "$MID" -draw "roundrectangle 0,0,$((w - 1)),$((h - 1)),3,3" "PNG32:$work/$tag-1.png"
}
drop_frames() {
    local tag=$1 w=$2 h=$3 i cx=$(($2 / 2)) cy=$(($3 / 2))
    local faces=(none "$ACCENT" "$LIGHT" none) inks=('#505050' "$DARK" white '#B0B0B0')
    for i in 0 1 2 3; do
        local bg=()
        [ "${faces[$i]}" != none ] && bg=(-fill "${faces[$i]}" -stroke none -draw "roundrectangle 0,0,$((w - 1)),$((h - 1)),2,2")
        convert -size "${w}x${h}" xc:none "${bg[@]}" -fill "${inks[$i]}" -stroke none \
            -draw "polygon $((cx - 4)),$((cy - 2)) $((cx + 4)),$((cy - 2)) $cx,$((cy + 3))" "PNG32:$work/$tag-$i.png"
    done
}
delete_frames() {
    local tag=$1 w=$2 h=$3 i
    local faces=('#B4B4B4' '#E0443A' '#A8261E' '#D8D8D8')
    for i in 0 1 2 3; do
        convert -size "${w}x${h}" xc:none -fill "${faces[$i]}" -stroke none -draw "circle 7,7 7,0.5" \
            -stroke white -strokewidth 1.6 -draw "line 4.5,4.5 9.5,9.5" -draw "line 9.5,4.5 4.5,9.5" "PNG32:$work/$tag-$i.png"
    done
}
tabglyph_frames() {
    local tag=$1 w=$2 h=$3 kind=$4 i
    local faces=(none '#FFFFFF30' '#00000030' none)
    for i in 0 1 2 3; do
        local ink=$DARK bg=()
        [ "$i" = 3 ] && ink='#B0B0B0'
        [ "${faces[$i]}" != none ] && bg=(-fill "${faces[$i]}" -stroke none -draw "roundrectangle 1,1,$((w - 2)),$((h - 2)),3,3")
        if [ "$kind" = picture ]; then
            convert -size "${w}x${h}" xc:none "${bg[@]}" -fill none -stroke "$ink" -strokewidth 1.4 -draw "rectangle 11,8 29,22" \
                -fill "$ink" -stroke none -draw "polygon 12,21 18,14 22,18 25,15 28,21" -draw "circle 24,11 24,10" "PNG32:$work/$tag-$i.png"
        else
            convert -size "${w}x${h}" xc:none "${bg[@]}" -stroke none -fill '#E0443A' -draw "circle 15,12 15,9" \
                -fill '#2FB344' -draw "circle 25,12 25,9" -fill '#3B7CB6' -draw "circle 20,20 20,17" "PNG32:$work/$tag-$i.png"
        fi
    done
}

# A flowing backdrop: a gradient with two soft waves. variant picks the colours.
backdrop() {  # out w h top bottom wave-colour
    local out=$1 w=$2 h=$3 top=$4 bot=$5 wave=$6
    convert -size "${w}x${h}" "gradient:${top}-${bot}" -rotate 0 \
        -fill "$wave" -stroke none \
        -draw "path 'M 0,$((h * 7 / 10)) C $((w / 3)),$((h * 2 / 10)) $((w * 2 / 3)),$((h * 12 / 10)) $w,$((h * 4 / 10)) L $w,$h L 0,$h Z'" \
        -draw "path 'M 0,$((h * 9 / 10)) C $((w / 4)),$((h * 5 / 10)) $((w * 3 / 4)),$((h * 11 / 10)) $w,$((h * 6 / 10)) L $w,$h L 0,$h Z'" \
        "PNG32:$out"
}

mark() {  # out size colour ink: the house mark, a sail over two waves
    local out=$1 s=$2 c=$3 ink=$4 k
    k=$(awk -v s="$s" 'BEGIN { printf "%.3f", s / 64.0 }')
    convert -size "${s}x${s}" xc:none -fill "$c" -stroke none -draw "roundrectangle 0,0,$((s - 1)),$((s - 1)),$((s / 6)),$((s / 6))" \
        -fill "$ink" -draw "affine $k,0,0,$k,0,0 polygon 30,10 30,40 14,40" -draw "affine $k,0,0,$k,0,0 polygon 34,14 34,40 48,40" \
        -fill none -stroke "$ink" -strokewidth "$(awk -v k="$k" 'BEGIN { printf "%.2f", 3 * k }')" \
        -draw "affine $k,0,0,$k,0,0 path 'M 10,47 C 20,42 28,52 38,47 S 50,44 54,46'" \
        -draw "affine $k,0,0,$k,0,0 path 'M 10,54 C 20,49 28,59 38,54 S 50,51 54,53'" "PNG32:$out"
}

make_image() {  # place file fw fh frames recipe arg theme out
    local place=$1 file=$2 fw=$3 fh=$4 n=$5 recipe=$6 arg=$7 theme=$8 out=$9
    local W=$((fw * n)) tag=f i
    palette "$theme"
    case $recipe in
    button)      button_frames $tag "$fw" "$fh" "$arg"; strip "$out" $tag 4 ;;
    button2)     button2_frames $tag "$fw" "$fh" "$arg"; strip "$out" $tag 4 ;;
    kindbutton)  kindbutton_frames $tag "$fw" "$fh" "$arg"; strip "$out" $tag 4 ;;
    trade)       trade_frames $tag "$fw" "$fh" "$arg"; strip "$out" $tag 4 ;;
    barbutton)   barbutton_frames $tag "$fw" "$fh" "$arg"; strip "$out" $tag 4 ;;
    smallbutton) smallbutton_frames $tag "$fw" "$fh" "$arg"; strip "$out" $tag 4 ;;
    glyph)       glyph_frames $tag "$fw" "$fh" "$arg"; strip "$out" $tag 4 ;;
    check)       check_frames $tag "$fw" "$fh"; strip "$out" $tag 6 ;;
    light)       light_frames $tag "$fw" "$fh" "$arg"; strip "$out" $tag 4 ;;
    editbg)      editbg_frames $tag "$fw" "$fh"; strip "$out" $tag 2 ;;
    drop)        drop_frames $tag "$fw" "$fh"; strip "$out" $tag 4 ;;
    delete)      delete_frames $tag "$fw" "$fh"; strip "$out" $tag 4 ;;
    celldelete)  delete_frames $tag "$fw" "$fh"; convert "$work/$tag-1.png" "${STABLE[@]}" "PNG32:$out" ;;  # one face: the red
    tabglyph)    tabglyph_frames $tag "$fw" "$fh" "$arg"; strip "$out" $tag 4 ;;
    cellbutton)  button_frames $tag "$fw" "$fh" "${arg#*:}"; convert "$work/$tag-${arg%%:*}.png" "${STABLE[@]}" "PNG32:$out" ;;  # arg "state:label", one state of a button
    dot)
        convert -size "${fw}x${fh}" xc:none -fill "$arg" -stroke '#00000040' -draw "circle 4.5,4.5 4.5,0.5" \
            -fill '#FFFFFFA0' -stroke none -draw "circle 3.5,3.5 3.5,2.5" "${STABLE[@]}" "PNG32:$out" ;;
    mark)
        for i in 0 1 2 3; do
            local c=$MAIN
            case $i in 1) c=$MID ;; 2) c=$DARK ;; 3) c='#A8A8A8' ;; esac
            convert -size "${fw}x${fh}" xc:none \( -size "$(( fh < fw ? fh : fw ))x$(( fh < fw ? fh : fw ))" xc:none \) -delete 1 "PNG32:$work/$tag-$i.png"
            mark "$work/m.png" "$(( fh < fw ? fh : fw ))" "$c" white
            convert "$work/$tag-$i.png" "$work/m.png" -gravity center -composite "PNG32:$work/$tag-$i.png"
        done
        strip "$out" $tag 4 ;;
    logo)
        mark "$work/m.png" "$fh" "$MID" white
        convert -size "${fw}x${fh}" xc:none "$work/m.png" -gravity west -composite \
            -font "$FONT" -pointsize 15 -fill white -stroke none -gravity west -annotate "+$((fh + 6))+0" '岚舟衍生品交易台' \
            "${STABLE[@]}" "PNG32:$out" ;;
    tab)
        if [ "$arg" = 1 ]; then rounded "$work/t.png" "$fw" "$fh" '#FFFFFF' "$PALE" "$MID" 3
        else rounded "$work/t.png" "$fw" "$fh" "$MID" "$MAIN" "$DARK" 3; fi
        convert "$work/t.png" "${STABLE[@]}" "PNG32:$out" ;;
    marker)
        convert -size "${fw}x${fh}" xc:none -fill '#FFFFFF30' -draw "roundrectangle 0,0,$((fw - 1)),$((fh - 1)),3,3" \
            -fill "$MID" -draw "rectangle 4,$((fh - 3)) $((fw - 5)),$((fh - 1))" "${STABLE[@]}" "PNG32:$out" ;;
    popup)
        # A dark face: the server tip writes light grey text on it.
        rounded "$work/p.png" "$fw" "$fh" "$MAIN" "$DARK" "$LIGHT" 6
        convert "$work/p.png" "${STABLE[@]}" "PNG32:$out" ;;
    chooser)
        # A light face with a tab strip along the top and a well under the grids.
        rounded "$work/p.png" "$fw" "$fh" '#FFFFFF' "$PALE" "$MID" 6
        convert "$work/p.png" -fill "$ACCENT" -stroke none -draw "roundrectangle 2,2 $((fw - 3)),39 5,5" \
            -fill none -stroke "$LIGHT" -draw "line 2,39 $((fw - 3)),39" \
            -fill '#FFFFFF' -stroke "$LIGHT" -draw "rectangle 6,42 $((fw - 7)),$((fh - 5))" \
            "${STABLE[@]}" "PNG32:$out" ;;
    separator)
        convert -size "1x${fh}" 'gradient:#00000000-#00000060' \( -size "1x${fh}" 'gradient:#FFFFFF00-#FFFFFF50' \) +append \
            "${STABLE[@]}" "PNG32:$out" ;;
    skinpic|thumb)
        local tops=('#1F5A8C' '#3A3F47' '#1E6B5A') bots=('#163E63' '#23272D' '#134A3E') waves=('#FFFFFF14' '#FFFFFF10' '#FFFFFF14')
        if [ "$recipe" = thumb ]; then
            backdrop "$work/b.png" 1600 71 "${tops[$arg]}" "${bots[$arg]}" "${waves[$arg]}"
            convert "$work/b.png" -crop 400x71+0+0 +repage -resize "${fw}x${fh}!" "${STABLE[@]}" "PNG32:$out"
        else
            backdrop "$work/b.png" "$fw" "$fh" "${tops[$arg]}" "${bots[$arg]}" "${waves[$arg]}"
            convert "$work/b.png" "${STABLE[@]}" "PNG32:$out"
        fi ;;
    bar)
        if [ "$arg" = 0 ]; then backdrop "$work/b.png" "$fw" "$fh" "$MAIN" "$DARK" '#FFFFFF12'
        else backdrop "$work/b.png" "$fw" "$fh" "$MID" "$MAIN" '#FFFFFF16'; fi
        convert "$work/b.png" "${STABLE[@]}" "PNG32:$out" ;;
    appicon)
        # The program's icon: the house mark on the main colour. The resource step also makes it an .ico.
        mark "$work/m.png" "$fw" "$MAIN" white
        convert "$work/m.png" "${STABLE[@]}" "PNG32:$out" ;;
    login_bkg)
        # Dark upper part behind the white labels, light band at the bottom behind the red status line.
        backdrop "$work/b.png" "$fw" 310 "$MID" "$DARK" '#FFFFFF10'
        mark "$work/m.png" 44 "$LIGHT" white
        convert "$work/b.png" -fill '#FFFFFF14' -stroke '#FFFFFF30' -draw "roundrectangle 60,146 530,306 6,6" \
            "$work/m.png" -geometry +40+40 -composite \
            -font "$FONT" -fill white -stroke none -pointsize 24 -annotate +96+72 '岚舟衍生品交易台' \
            -pointsize 13 -fill '#FFFFFFC0' -annotate +98+98 '期权交易客户端' \
            \( -size "${fw}x$((fh - 310))" "gradient:#FFFFFF-$PALE" \) -append \
            -fill none -stroke "$DARK" -draw "rectangle 0,0 $((fw - 1)),$((fh - 1))" \
            "${STABLE[@]}" "PNG32:$out" ;;
    picture)
        # The contact dialog's picture: the house mark over the main colours, 24-bit.
        backdrop "$work/b.png" "$fw" "$fh" "$MID" "$DARK" '#FFFFFF10'
        mark "$work/m.png" 56 "$LIGHT" white
        convert "$work/b.png" "$work/m.png" -gravity center -composite \
            -alpha off -type TrueColor "${STABLE[@]}" "BMP3:$out" ;;
    region)
        # The login window's shape: black is cut away, so the corners come out rounded.
        convert -size "${fw}x${fh}" xc:black -fill white -draw "roundrectangle 0,0,$((fw - 1)),$((fh - 1)),6,6" \
            -alpha off -type TrueColor "${STABLE[@]}" "BMP3:$out" ;;
    title)
        # arg: active|inactive - left|mid|right. A gradient under a dark top line; the outer pieces
        # round their top corner into the frame colour.
        local look=${arg%%-*} part=${arg#*-} top bot line
        if [ "$look" = active ]; then top='#965252' bot='#864949' line='#000000'
        else top='#909090' bot='#858585' line='#3C3C3C'; fi
        convert -size "${fw}x${fh}" "gradient:${top}-${bot}" -fill "$line" -draw "line 0,0 $((fw - 1)),0" "$work/t.png"
        case $part in
        left)  convert "$work/t.png" -fill '#0A0A0A' -draw "rectangle 0,0 0,$((fh - 1))" \
                   -draw "point 1,1 point 1,2 point 2,1" -draw "rectangle 0,0 3,0" "$work/t.png" ;;
        right) convert "$work/t.png" -fill '#0A0A0A' -draw "rectangle $((fw - 1)),0 $((fw - 1)),$((fh - 1))" \
                   -draw "point $((fw - 2)),1 point $((fw - 2)),2 point $((fw - 3)),1" -draw "rectangle $((fw - 4)),0 $((fw - 1)),0" "$work/t.png" ;;
        esac
        convert "$work/t.png" -alpha off -type TrueColor "${STABLE[@]}" "BMP3:$out" ;;
    titleglyph)
        # arg: kind-state-look; kind close|max|restore|min|help|pinned, state normal|hover, look active|inactive.
        # The glyph sits on the part of the title gradient it is drawn over (rows 7 to 21 of 31).
        local kind=${arg%%-*} rest=${arg#*-} state look top bot face ink='#F0F0F0'
        state=${rest%%-*}; look=${rest#*-}
        if [ "$look" = active ]; then top='#965252' bot='#864949'; face='#B87474'
        else top='#909090' bot='#858585'; face='#A9A9A9'; fi
        [ "$kind" = close ] && face='#D8453C'
        convert -size "${fw}x31" "gradient:${top}-${bot}" -crop "${fw}x${fh}+0+7" +repage "$work/g.png"
        local bg=() cx=$((fw / 2)) cy=$((fh / 2)) g=()
        [ "$state" = hover ] && bg=(-fill "$face" -stroke none -draw "roundrectangle 1,0 $((fw - 2)),$((fh - 1)) 2,2")
        case $kind in
        close)   g=(-stroke "$ink" -strokewidth 1.5 -draw "line $((cx - 4)),$((cy - 4)) $((cx + 4)),$((cy + 4))" -draw "line $((cx + 4)),$((cy - 4)) $((cx - 4)),$((cy + 4))") ;;
        max)     g=(-stroke "$ink" -strokewidth 1 -fill none -draw "rectangle $((cx - 4)),$((cy - 4)) $((cx + 4)),$((cy + 4))" -draw "line $((cx - 4)),$((cy - 3)) $((cx + 4)),$((cy - 3))") ;;
        restore) g=(-stroke "$ink" -strokewidth 1 -fill none -draw "rectangle $((cx - 2)),$((cy - 5)) $((cx + 5)),$((cy + 1))" -fill "${top}" -draw "rectangle $((cx - 5)),$((cy - 2)) $((cx + 2)),$((cy + 5))") ;;
        min)     g=(-stroke "$ink" -strokewidth 2 -draw "line $((cx - 4)),$((cy + 3)) $((cx + 4)),$((cy + 3))") ;;
        help)    g=(-stroke "$ink" -strokewidth 1 -fill none -draw "rectangle $((cx - 2)),$((cy - 5)) $((cx + 2)),$((cy + 1))" -draw "line $((cx - 4)),$((cy + 1)) $((cx + 4)),$((cy + 1))" -draw "line $cx,$((cy + 1)) $cx,$((cy + 5))") ;;
        pinned)  g=(-stroke "$ink" -strokewidth 1 -fill "$ink" -draw "rectangle $((cx - 2)),$((cy - 3)) $((cx + 2)),$((cy + 3))" -draw "line $((cx - 4)),$((cy + 3)) $((cx + 4)),$((cy + 3))" -draw "line $((cx - 6)),$cy $((cx - 2)),$cy") ;;
        esac
        convert "$work/g.png" "${bg[@]}" "${g[@]}" -alpha off -type TrueColor "${STABLE[@]}" "BMP3:$out" ;;
    listmark)
        # A small orange square with a grey rim on white.
        convert -size "${fw}x${fh}" xc:white -fill '#F08A24' -stroke '#8C8C8C' -draw "rectangle 1,1 $((fw - 2)),$((fh - 2))" \
            -stroke none -fill '#FFFFFF' -draw "rectangle 3,$((fh / 2 - 1)) $((fw - 4)),$((fh / 2))" \
            -alpha off -type TrueColor "${STABLE[@]}" "BMP3:$out" ;;
    fundtitle)
        # The asset panel's title band: a light gradient over a thin rule at the bottom.
        convert -size "${fw}x${fh}" "gradient:#FFFFFF-$ACCENT" -fill "$LIGHT" -draw "line 0,$((fh - 1)) $((fw - 1)),$((fh - 1))" \
            "${STABLE[@]}" "PNG32:$out" ;;
    fundstrip)
        # The asset strip: arg bkg (the face, stretched sideways), left (a coloured edge) or right (a shaded edge).
        convert -size "${fw}x${fh}" "gradient:#FFFFFF-$PALE" -fill none -stroke "$LIGHT" \
            -draw "line 0,0 $((fw - 1)),0" -draw "line 0,$((fh - 1)) $((fw - 1)),$((fh - 1))" "$work/s.png"
        case $arg in
        left)  convert "$work/s.png" -fill "$MID" -stroke none -draw "rectangle 0,0 5,$((fh - 1))" \
                   -fill "$LIGHT" -draw "rectangle 6,0 7,$((fh - 1))" "$work/s.png" ;;
        right) convert "$work/s.png" -fill '#C8D4E0' -stroke none -draw "rectangle $((fw - 3)),0 $((fw - 1)),$((fh - 1))" \
                   -fill "$LIGHT" -draw "rectangle $((fw - 1)),0 $((fw - 1)),$((fh - 1))" "$work/s.png" ;;
        esac
        convert "$work/s.png" "${STABLE[@]}" "PNG32:$out" ;;
    fundclose)
        # A close button on a light face: frame 0 a grey cross, frame 1 a white cross on red.
        local cx=$((fw / 2)) cy=$((fh / 2))
        convert -size "${fw}x${fh}" xc:none -stroke '#6E6E6E' -strokewidth 1.5 \
            -draw "line $((cx - 4)),$((cy - 4)) $((cx + 3)),$((cy + 3))" -draw "line $((cx + 3)),$((cy - 4)) $((cx - 4)),$((cy + 3))" \
            "PNG32:$work/$tag-0.png"
        convert -size "${fw}x${fh}" xc:none -fill '#E0443A' -stroke none -draw "roundrectangle 0,0 $((fw - 1)),$((fh - 1)) 2,2" \
            -stroke white -strokewidth 1.5 \
            -draw "line $((cx - 4)),$((cy - 4)) $((cx + 3)),$((cy + 3))" -draw "line $((cx + 3)),$((cy - 4)) $((cx - 4)),$((cy + 3))" \
            "PNG32:$work/$tag-1.png"
        strip "$out" $tag 2 ;;
    etftab)  # the ETF desk's tab base: the line colour in the left 2 columns, a light tab face with a bordered right end
        convert -size "${fw}x${fh}" "gradient:#FFFFFF-$ACCENT" -fill "$MID" -stroke none -draw "rectangle 0,0 1,$((fh - 1))" \
            -fill none -stroke "$LIGHT" -draw "line 2,0 $((fw - 6)),0" -draw "line $((fw - 2)),2 $((fw - 2)),$((fh - 1))" \
            -draw "line $((fw - 6)),0 $((fw - 2)),2" -alpha off -type TrueColor "${STABLE[@]}" -quality 92 "JPEG:$out" ;;
    etftabface)  # a tab of the ETF desk's strip: 0 unselected (dark, white caption), 1 selected (light, black caption)
        local top bot edge
        if [ "$arg" = 1 ]; then top='#FFFFFF' bot=$ACCENT edge=$LIGHT; else top=$MID bot=$DARK edge=$DARK; fi
        convert -size "${fw}x${fh}" "gradient:${top}-${bot}" \
            \( -size "${fw}x${fh}" xc:black -fill white -draw "roundrectangle 0,0,$((fw - 1)),$((fh + 6)),5,5" \) \
            -alpha off -compose CopyOpacity -composite -compose over \
            -fill none -stroke "$edge" -strokewidth 1 -draw "roundrectangle 0,0,$((fw - 1)),$((fh + 6)),5,5" \
            "${STABLE[@]}" "PNG32:$out" ;;
    etfthumb)  # a scroll-bar thumb: arg v (vertical) or h, grip lines in the middle
        local grip
        if [ "$arg" = v ]; then grip="line 2,$((fh / 2 - 3)) $((fw - 3)),$((fh / 2 - 3)) line 2,$((fh / 2)) $((fw - 3)),$((fh / 2)) line 2,$((fh / 2 + 3)) $((fw - 3)),$((fh / 2 + 3))"
        else grip="line $((fw / 2 - 3)),2 $((fw / 2 - 3)),$((fh - 3)) line $((fw / 2)),2 $((fw / 2)),$((fh - 3)) line $((fw / 2 + 3)),2 $((fw / 2 + 3)),$((fh - 3))"; fi
        convert -size "${fw}x${fh}" xc:none -fill "$LIGHT" -stroke "$MID" -draw "roundrectangle 0,0,$((fw - 1)),$((fh - 1)),4,4" \
            -stroke '#FFFFFFB0' -draw "$grip" "${STABLE[@]}" "PNG32:$out" ;;
    etfarrow)  # a scroll arrow: arg up, down, left or right
        local poly
        case $arg in
        up)    poly="$((fw / 2)),2 $((fw - 3)),$((fh - 4)) 2,$((fh - 4))" ;;
        down)  poly="2,3 $((fw - 3)),3 $((fw / 2)),$((fh - 3))" ;;
        left)  poly="2,$((fh / 2)) $((fw - 4)),2 $((fw - 4)),$((fh - 3))" ;;
        *)     poly="3,2 $((fw - 3)),$((fh / 2)) 3,$((fh - 3))" ;;
        esac
        convert -size "${fw}x${fh}" xc:none -fill "$DARK" -stroke none -draw "polygon $poly" "${STABLE[@]}" "PNG32:$out" ;;
    deskstrip)
        # A soft vertical gradient with a light rule at the top, in 16 colours.
        convert -size "${fw}x${fh}" "gradient:$PALE-#D8DEE6" -fill "$LIGHT" -draw "line 0,0 $((fw - 1)),0" \
            -alpha off -colors 16 -type Palette "${STABLE[@]}" "BMP3:$out" ;;
    *) echo "make-theme: unknown recipe $recipe for $file" >&2; return 1 ;;
    esac
    : "$place$W"
}

mkdir -p "$bin/config/Skin/100" "$bin/config/Skin/101" "$bin/config/icon" "$res"
rc=$work/KrThemeRes.rc
libs=()
echo "// Made by theme/make-theme.sh: the program's image resources." > "$rc"
count=0
while read -r place file fw fh n recipe arg; do
    case $place in ''|'#'*) continue ;; esac
    arg=${arg:-}
    case $place in
    skin)
        for t in 100 101; do make_image "$place" "$file" "$fw" "$fh" "$n" "$recipe" "$arg" $t "$bin/config/Skin/$t/$file"; done ;;
    icon) make_image "$place" "$file" "$fw" "$fh" "$n" "$recipe" "$arg" house "$bin/config/icon/$file" ;;
    bin)  make_image "$place" "$file" "$fw" "$fh" "$n" "$recipe" "$arg" house "$bin/$file" ;;
    appskin) mkdir -p "$bin/config/Skin"; make_image "$place" "$file" "$fw" "$fh" "$n" "$recipe" "$arg" house "$bin/config/Skin/$file" ;;
    res)
        make_image "$place" "$file" "$fw" "$fh" "$n" "$recipe" "$arg" house "$res/$file"
        if [[ $file == *.bmp ]]; then echo "${file%.*} BITMAP \"$res/$file\"" >> "$rc"
        else echo "${file%.*} PNG \"$res/$file\"" >> "$rc"; fi
        if [ "$recipe" = appicon ]; then
            convert "$res/$file" -define icon:auto-resize=32,16 "$res/${file%.*}.ico"
            echo "${file%.*} ICON \"$res/${file%.*}.ico\"" >> "$rc"
        fi ;;
    lib:*)
        lib=${place#lib:}
        [[ $lib =~ ^[A-Za-z0-9_]+$ ]] || { echo "make-theme: bad library name $lib" >&2; exit 1; }
        mkdir -p "$res/$lib"
        if [ ! -f "$work/${lib}Res.rc" ]; then
            echo "// Made by theme/make-theme.sh: the image resources of $lib." > "$work/${lib}Res.rc"
            libs+=("$lib")
        fi
        make_image "$place" "$file" "$fw" "$fh" "$n" "$recipe" "$arg" house "$res/$lib/$file"
        if [[ $file == *.bmp ]]; then echo "${file%.*} BITMAP \"$res/$lib/$file\"" >> "$work/${lib}Res.rc"
        else echo "${file%.*} PNG \"$res/$lib/$file\"" >> "$work/${lib}Res.rc"; fi ;;
    *) echo "make-theme: unknown place $place" >&2; exit 1 ;;
    esac
    count=$((count + 1))
done < "$list"
for lib in "${libs[@]}"; do cp "$work/${lib}Res.rc" "$res/${lib}Res.rc"; done
cp "$rc" "$res/KrThemeRes.rc"
echo "make-theme: $count images"
