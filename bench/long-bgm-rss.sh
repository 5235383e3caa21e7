#!/bin/sh
# Peak memory of a window run that plays a long looping BGM, against the same
# run with the sound fixture's one-second BGM: the window streams long clips
# from their files, so the long BGM should cost a decoder, not its decoded
# length (printed beside the figures: 44.1 kHz stereo 16-bit, as the mixer
# plays it).
#
# The game is the sound fixture (tests/fixtures/games/sound) with a title
# script that plays BGM 0 at full volume and waits; its Sound/bgm/theme is
# replaced by a tone of MINUTES minutes (default 10): a WAV written here, and
# an OGG Vorbis made with sox when sox is installed. Each run lasts SECONDS
# of game time (default 8) under an Xvfb of the script's own, with the
# software renderer and SDL's "disk" audio driver writing to /dev/null at the
# pace of a sound card. Peak RSS is /usr/bin/time's maximum resident set.
#
# Usage: bench/long-bgm-rss.sh [TSUZURI_BINARY] [MINUTES] [SECONDS]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/tsuzuri}
minutes=${2:-10}
seconds=${3:-8}
fixture=$here/../tests/fixtures/games/sound

if [ ! -x "$bin" ]; then
    echo "long-bgm-rss.sh: no executable at $bin (build the Release target 'tsuzuri' first)" >&2
    exit 2
fi
for tool in Xvfb /usr/bin/time python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "long-bgm-rss.sh: $tool is needed (tools/deps.sh installs xvfb and time)" >&2
        exit 2
    fi
done

work=$(mktemp -d)
XVFB_PID=
cleanup() {
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

. "$here/../tools/xvfb.sh"
start_xvfb "$work/display" long-bgm-rss.sh
display=$XVFB_DISPLAY

# game KIND: a copy of the fixture whose title plays BGM 0 and waits.
game() {
    dir=$work/$1
    cp -R "$fixture" "$dir"
    printf '0,14,0,0,0,1,0,0,0,0,0,0\n1,21,0,0,0,3600,0,0,0,0,0,0\n' >"$dir/Csv/script/script0.csv"
    echo "$dir"
}

# A tone of $minutes minutes, 44.1 kHz stereo 16-bit, as a WAV file.
long_wav() {
    python3 - "$1" "$minutes" <<'EOF'
import math, struct, sys, wave
path, minutes = sys.argv[1], float(sys.argv[2])
rate = 44100
second = b"".join(struct.pack("<hh", v, v) for v in
                  (int(8000 * math.sin(2 * math.pi * 220 * i / rate)) for i in range(rate)))
with wave.open(path, "wb") as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(rate)
    for _ in range(int(minutes * 60)):
        w.writeframes(second)
EOF
}

frames=$((seconds * 60))
run() { # label game
    rss=$(DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
        /usr/bin/time -f %M "$bin" play "$2" --frames "$frames" --dt 0.016666666666666666 \
        --renderer software --size 270x480 --prefs "$work/$1.sqlite" 2>&1 >/dev/null | tail -n 1)
    printf '%-34s peak RSS %7.1f MB\n' "$1" "$(echo "$rss" | awk '{print $1 / 1024}')"
}

decoded=$(awk -v m="$minutes" 'BEGIN {printf "%.1f", m * 60 * 44100 * 4 / 1048576}')
echo "binary: $bin"
echo "a BGM of $minutes min is $decoded MB decoded (44.1 kHz stereo 16-bit)"
short=$(game short)
run "BGM of 1 s (the fixture's)" "$short"
wav=$(game wav)
rm "$wav/Sound/bgm/theme.wav"
long_wav "$wav/Sound/bgm/theme.wav"
run "BGM of $minutes min, WAV ($(du -m "$wav/Sound/bgm/theme.wav" | cut -f1) MB)" "$wav"
if command -v sox >/dev/null 2>&1; then
    ogg=$(game ogg)
    rm "$ogg/Sound/bgm/theme.wav"
    sox "$wav/Sound/bgm/theme.wav" -C 3 "$ogg/Sound/bgm/theme.ogg"
    run "BGM of $minutes min, OGG ($(du -m "$ogg/Sound/bgm/theme.ogg" | cut -f1) MB)" "$ogg"
else
    echo "(no sox: the OGG run is left out)"
fi
