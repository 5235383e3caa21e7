#!/usr/bin/env bash
# Synthesises the demo game's clips (game/Sound) with sox: two short looping
# tunes and five sound effects, all made from plain tones and noise by this
# script, so they are the project's own. Run it again only to change a clip,
# and commit its outputs with the change.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
command -v sox >/dev/null || { echo "make-demo-clips: sox is needed (apt-get install sox)" >&2; exit 1; }

out=game/Sound
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out/bgm" "$out/se"
rate=22050
# -R: repeatable noise, so a second run writes the same sounds.
sx() { sox -R "$@"; }

# A tune: plucked notes of `beat` seconds each over a soft sustained chord.
tune() { # name beat "notes..." "chord notes..."
    local name=$1 beat=$2 notes=$3 chord=$4 parts=() i=0 note
    for note in $notes; do
        sx -n -r $rate -c 1 "$tmp/$name-$i.wav" synth "$beat" pluck "$note" fade 0 "$beat" 0.05 vol 0.6
        parts+=("$tmp/$name-$i.wav")
        i=$((i + 1))
    done
    sx "${parts[@]}" "$tmp/$name-melody.wav"
    local length
    length=$(sox --i -D "$tmp/$name-melody.wav")
    local synth=() c
    for c in $chord; do synth+=(sine "$c"); done
    # One channel a chord note, mixed down to one.
    sx -n -r $rate -c ${#synth[@]} "$tmp/$name-chord.wav" synth "$length" "${synth[@]}"
    sx "$tmp/$name-chord.wav" -c 1 "$tmp/$name-pad.wav" remix - vol 0.12 fade 0.5 "$length" 0.5
    sx -m "$tmp/$name-melody.wav" "$tmp/$name-pad.wav" -C -1 "$out/bgm/$name.ogg"
}

# Each sound effect: one line of sox effects on a tone or a noise.
effect() { # name seconds source... -- effects...
    local name=$1 seconds=$2
    shift 2
    sx -n -r $rate -c 1 -C 0 "$out/se/$name.ogg" synth "$seconds" "$@"
}

# The numbers of Csv/data/bgm.csv and Csv/data/se.csv, in order.
tune title 0.4 "E4 G4 A4 C5 A4 G4 E4 D4 E4 G4 A4 G4 E4 D4 C4 D4" "C3 G3 E4"
tune morning 0.3 "C5 D5 E5 G5 E5 D5 C5 A4 C5 D5 E5 D5 C5 A4 G4 A4" "F3 C4 A4"
tune evening 0.5 "C5 A4 G4 E4 G4 A4 G4 E4 D4 E4 C4 D4 C4 C4" "F3 A3 C4"

effect card-turn-over1 0.18 pinknoise vol 0.4 highpass 1800 fade q 0.01 0.18 0.14
effect chime 0.9 sine 1320 sine 1980 remix - fade q 0 0.9 0.85 vol 0.5
effect wave 1.6 brownnoise lowpass 700 tremolo 0.8 70 fade h 0.4 1.6 0.8
effect page 0.3 whitenoise vol 0.4 highpass 2500 fade q 0.02 0.3 0.25
# Rain loops: no fade at its ends.
effect rain 2 whitenoise vol 0.3 lowpass 3000 highpass 400
effect step 0.15 brownnoise vol 0.8 lowpass 300 fade q 0.005 0.15 0.12

du -ch "$out"/bgm/* "$out"/se/* | tail -n 1
