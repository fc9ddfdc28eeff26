#!/usr/bin/env bash
# Makes the game's sound effects and music with sox (and voice lines with espeak-ng).
# The outputs are committed; a build needs neither tool. Run again after editing.
set -euo pipefail
cd "$(dirname "$0")/../assets/sounds"
command -v sox >/dev/null || { echo "needs sox (apt-get install sox)"; exit 1; }

rate=22050
fx() {
  case "$1" in
    *.ogg) sox -n -r $rate -c 1 "$@" ;;  # vorbis picks its own sample size
    *) sox -n -r $rate -c 1 -b 16 "$@" ;;
  esac
}

# Clicks: short filtered ticks of rising pitch.
for i in 1 2 3 4 5; do
  f=$((900 + i * 250))
  fx "ButtonClick$i.wav" synth 0.06 sine $f fade q 0.002 0.06 0.05 vol 0.6
done
# Pops: a quick downward sweep.
fx PimplesPop.wav synth 0.09 sine 1400-300 fade q 0.001 0.09 0.06 vol 0.7
fx PlasterPop.wav synth 0.14 pinknoise fade q 0.001 0.14 0.12 lowpass 3000 vol 0.8
fx EyebowsPop.wav synth 0.05 sine 2400-900 fade q 0.001 0.05 0.04 vol 0.6
fx ItemPickUp.wav synth 0.12 sine 500-1100 fade q 0.005 0.12 0.05 vol 0.6
fx CharacterSelected.wav synth 0.12 sine 660 synth 0.12 sine 880 : synth 0.2 sine 1320 fade q 0.005 0.2 0.1 vol 0.6
fx CharacterLocked.wav synth 0.25 square 180 fade q 0.005 0.25 0.1 lowpass 1200 vol 0.5
fx Voting.wav synth 0.08 sine 988 : synth 0.08 sine 1319 : synth 0.2 sine 1568 fade q 0.005 0.2 0.12 vol 0.6
fx PhoneNotification.wav synth 0.18 sine 1200 synth 0.18 sine 1600 : synth 0.18 sine 1200 : synth 0.18 sine 1600 vol 0.5
fx PhoneSMS.wav synth 0.09 sine 1760 : synth 0.09 sine 2093 vol 0.5
# Continuous tools: loops (OGG).
fx ItemShower.ogg synth 2.0 pinknoise highpass 800 lowpass 6000 tremolo 9 20 fade q 0.05 2.0 0.05 vol 0.35
fx ItemSteamer.ogg synth 2.0 brownnoise highpass 300 tremolo 3 30 fade q 0.05 2.0 0.05 vol 0.4
fx ItemMassage.ogg synth 2.0 sine 90 tremolo 14 60 fade q 0.05 2.0 0.05 vol 0.5
fx ApplyCreme.ogg synth 1.5 pinknoise lowpass 1500 tremolo 4 50 fade q 0.05 1.5 0.05 vol 0.3
fx ApplyShampoo.ogg synth 1.5 whitenoise bandpass 2500 1000 tremolo 6 60 fade q 0.05 1.5 0.05 vol 0.25

# Music: a calm loop over four chords, soft sine pads with a little arpeggio.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
bar=2.0
chords=("C4 E4 G4" "A3 C4 E4" "F3 A3 C4" "G3 B3 D4")
i=0
for chord in "${chords[@]}"; do
  set -- $chord
  sox -n -r $rate -c 1 -b 16 "$tmp/pad$i.wav" synth $bar sine "$1" sine "$2" sine "$3" remix - \
      fade q 0.3 $bar 0.3 vol 0.18
  sox -n -r $rate -c 1 -b 16 "$tmp/arp$i.wav" synth 0.25 pluck "$3" synth 0.25 pluck "$2" : \
      synth 0.25 pluck "$1" : synth 0.25 pluck "$2" : synth 0.25 pluck "$3" : synth 0.25 pluck "$2" : \
      synth 0.25 pluck "$1" : synth 0.25 pluck "$2" vol 0.12
  sox -m "$tmp/pad$i.wav" "$tmp/arp$i.wav" "$tmp/bar$i.wav"
  i=$((i + 1))
done
sox "$tmp"/bar0.wav "$tmp"/bar1.wav "$tmp"/bar2.wav "$tmp"/bar3.wav "$tmp/loop.wav"
sox "$tmp/loop.wav" "$tmp/loop.wav" -C 3 GameplayMusic.ogg  # two passes: 16 s
echo "sounds: $(du -sh . | cut -f1)"
