#!/usr/bin/env bash
# Draws the demo game's background pictures (game/Image/bg/*.png) with
# ImageMagick's `convert`: plain shapes on gradients, one picture a scene of
# the demo story, at the size of one screen (540 x 400). The pictures are
# the project's own and are committed; run this only to change them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=game/Image/bg
mkdir -p "$out"
size=540x400

# A picture from a vertical gradient and drawing primitives, dimmed so that
# the screens' white text stays readable on it, written as an 8-bit palette
# PNG without time stamps, so that a rerun gives the same bytes.
picture() {
    local name=$1 top=$2 bottom=$3
    shift 3
    convert -size "$size" "gradient:$top-$bottom" "$@" -fill black -colorize 35% -strip \
        -define png:exclude-chunks=date,time -colors 64 "PNG8:$out/$name.png"
}

# Morning at the station: a pale sky, a roof, the platform edge and petals.
picture station '#a8d8ff' '#fff3e6' \
    -fill '#6b6f7a' -draw 'rectangle 0,0 540,40' \
    -fill '#8a8f99' -draw 'rectangle 60,40 74,300' -draw 'rectangle 466,40 480,300' \
    -fill '#c9c4b8' -draw 'rectangle 0,300 540,400' \
    -fill '#f2e27a' -draw 'rectangle 0,300 540,312' \
    -fill '#f7b6c8' -draw 'circle 120,140 126,140' -draw 'circle 210,90 215,90' \
    -draw 'circle 300,180 306,180' -draw 'circle 390,120 394,120' -draw 'circle 430,220 436,220'

# The platform from the lower screen: rails and sleepers.
picture platform '#d9d4cc' '#a39e96' \
    -fill '#7b6a58' -draw 'rectangle 0,230 540,400' \
    -fill '#5a4a3c' -draw 'rectangle 30,240 70,400' -draw 'rectangle 130,240 170,400' \
    -draw 'rectangle 230,240 270,400' -draw 'rectangle 330,240 370,400' \
    -draw 'rectangle 430,240 470,400' \
    -fill '#b8bcc4' -draw 'rectangle 0,270 540,280' -draw 'rectangle 0,350 540,360'

# The sea: sky, sun, water and a line of surf.
picture sea '#7cc4ff' '#e8f6ff' \
    -fill '#fff1a8' -draw 'circle 420,90 420,130' \
    -fill '#2f7fc4' -draw 'rectangle 0,220 540,400' \
    -fill '#5aa6e0' -draw 'rectangle 0,220 540,232' \
    -fill '#f4f0e0' -draw 'rectangle 0,360 540,400'

# The mountains: two green peaks and a snow cap.
picture mountain '#bfe3ff' '#f2fbff' \
    -fill '#4f8f5a' -draw 'polygon 0,400 170,120 360,400' \
    -fill '#3c7447' -draw 'polygon 180,400 380,80 560,400' \
    -fill '#ffffff' -draw 'polygon 346,134 380,80 414,134' \
    -fill '#6fae5f' -draw 'rectangle 0,350 540,400'

# The library: a wooden wall with shelves of books.
picture library '#8a6a4c' '#5e4630' \
    -fill '#3f2c1c' -draw 'rectangle 40,40 500,52' -draw 'rectangle 40,160 500,172' \
    -draw 'rectangle 40,280 500,292' \
    -fill '#b3473b' -draw 'rectangle 50,70 70,160' -draw 'rectangle 200,190 222,280' \
    -fill '#3b6fb3' -draw 'rectangle 74,80 92,160' -draw 'rectangle 330,70 350,160' \
    -fill '#d9b44a' -draw 'rectangle 96,66 118,160' -draw 'rectangle 226,200 244,280' \
    -fill '#4a9a6a' -draw 'rectangle 300,76 326,160' -draw 'rectangle 400,186 424,280'

# The way home at sunset: a low sun and the long shadow of the hills.
picture sunset '#ff9a5a' '#6a4a8a' \
    -fill '#ffd27a' -draw 'circle 270,250 270,300' \
    -fill '#3a2a4a' -draw 'polygon 0,400 0,300 140,270 300,310 430,280 540,300 540,400'

# The icons of the text boxes, drawn at twice the 24-unit box they are shown
# in, white (the text's colour tints them) with a dark rim that reads on any
# picture. Each shape stands in the lower part of its box: the box's centre
# is 10 units above the centre of the letter it goes with, so the shape sits
# level with the letter and keeps clear of the line above. The same arrow is
# the continue mark and the choice cursor, so it points at what it stands
# beside: "go on" after a sentence, "this answer" before a choice.
icons=game/Image/icon
mkdir -p "$icons"
icon() {
    local name=$1 points=$2
    convert -size 48x48 xc:none -fill white -stroke '#141414' -strokewidth 3 \
        -draw "stroke-linejoin round polygon $points" -strip \
        -define png:exclude-chunks=date,time "PNG32:$icons/$name.png"
}
icon icon_arrow '13,19 39,33 13,47'
icon icon_page '11,22 37,22 24,44'
