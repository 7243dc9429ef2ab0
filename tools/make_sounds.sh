#!/usr/bin/env bash
# Builds every sound of the game with sox into assets/Resources/Sounds/ as mono 22050 Hz OGG
# Vorbis. Run it again after changing it and commit the script with the OGG files.
#
# The output is repeatable: sox runs with -R, which fixes the seed of its noise generators and
# of the Vorbis stream serial number, so an unchanged script rewrites identical files.
#
# Music is written on a grid of whole samples (an eighth note is a whole number of samples), so
# every voice of a loop ends on the same sample. Loops stay seamless because nothing fades at
# their ends: each note carries its own short attack and release, and effects with a tail
# (reverb, echo) are run over two copies of the loop, keeping the second, whose start holds
# the tail of the first.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/assets/Resources/Sounds"
# shellcheck source=tools/deps.sh
source "$root/tools/deps.sh"
command -v sox >/dev/null || bk_install_packages "${BK_SOUND_PACKAGES[@]}"
[[ $(sox -h 2>/dev/null) == *vorbis* ]] || bk_install_packages libsox-fmt-all

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

RATE=22050
fmt=(-r "$RATE" -c 1 -b 32)
nul=(-r "$RATE" -c 1 -n) # the null input needs the rate too, or "Ns" counts its own samples
sx() { sox -R -V1 "$@"; }

# silence FILE SAMPLES
silence() { sx "${nul[@]}" "${fmt[@]}" "$1" trim 0 "${2}s"; }

# voice FILE TYPE UNIT VOLUME RELEASE TOKEN...
# One line of music. Each TOKEN is SEMITONES:UNITS (semitones from A4 = 440 Hz, length in
# units of UNIT samples) or r:UNITS for a rest. RELEASE is the share of each note given to its
# fade-out, in percent; "pluck" notes decay by themselves and still get the fade so they end
# at zero.
voice() {
  local file=$1 type=$2 unit=$3 vol=$4 rel=$5
  shift 5
  local parts=() i=0 tok semi n f
  for tok in "$@"; do
    semi=${tok%%:*}
    n=$((${tok##*:} * unit))
    f="$work/$(basename "$file").$i.sox"
    if [[ $semi == r ]]; then
      silence "$f" "$n"
    elif [[ $type == pluck ]]; then
      # sox plucks only at 44.1-48 kHz: pluck at twice the rate, then cut to the exact length
      sx -r 44100 -c 1 -n "${fmt[@]}" "$f" synth "$((2 * n))s" pluck "%$semi" vol "$vol" \
        fade q 80s "$((2 * n))s" "$((2 * n * rel / 100))s" rate "$RATE" pad 0 64s trim 0 "${n}s"
    else
      sx "${nul[@]}" "${fmt[@]}" "$f" synth "${n}s" "$type" "%$semi" vol "$vol" \
        fade q 40s "${n}s" "$((n * rel / 100))s"
    fi
    parts+=("$f")
    i=$((i + 1))
  done
  sx "${parts[@]}" "$file"
}

# repeat FILE TIMES INPUT
repeat() {
  local parts=() k
  for ((k = 0; k < $2; k++)); do parts+=("$3"); done
  sx "${parts[@]}" "$1"
}

# loop_effects IN OUT EFFECT...  Runs tail effects over IN twice and keeps the second copy.
loop_effects() {
  local in=$1 outfile=$2 len
  shift 2
  len=$(soxi -s "$in")
  sx "$in" "$in" "$outfile" "$@" trim "${len}s" "${len}s"
}

# loop_crossfade IN OUT SAMPLES FADE  Makes a seamless loop of SAMPLES from IN, which must be
# at least SAMPLES + FADE long: the FADE samples that follow the loop are blended into its
# start with equal-power fades, so the end runs on into the start.
loop_crossfade() {
  local in=$1 outfile=$2 n=$3 x=$4
  sx "$in" "$work/xf_head.sox" trim 0 "${x}s" fade q "${x}s"
  sx "$in" "$work/xf_tail.sox" trim "${n}s" "${x}s" fade q 0 "${x}s" "${x}s"
  sx "$in" "$work/xf_body.sox" trim "${x}s" "$((n - x))s"
  sx -m -v 1 "$work/xf_head.sox" -v 1 "$work/xf_tail.sox" "$work/xf_join.sox"
  sx "$work/xf_join.sox" "$work/xf_body.sox" "$outfile"
}

# encode IN NAME QUALITY: normalise to -3 dBFS (headroom for the encoder's overshoot) and write NAME.ogg.
encode() {
  sox -R -V1 "$1" -r "$RATE" -c 1 -C "$3" "$out/$2.ogg" gain -n -3
  echo "sounds: $2.ogg $(soxi -d "$out/$2.ogg") $(stat -c %s "$out/$2.ogg") bytes"
}

# --- chick: two quick rising peeps, about 0.3 s ------------------------------------------
make_chick() {
  sx "${nul[@]}" "${fmt[@]}" "$work/peep1.sox" synth 0.075 sine 2500/3700 fade q 0.005 0.075 0.03
  sx "${nul[@]}" "${fmt[@]}" "$work/peep2.sox" synth 0.13 sine 2800/4300 fade q 0.005 0.13 0.07 \
    tremolo 28 30
  silence "$work/peep_gap.sox" 700
  silence "$work/peep_end.sox" 1800
  sx "$work/peep1.sox" "$work/peep_gap.sox" "$work/peep2.sox" "$work/peep_end.sox" \
    "$work/chick.sox" highpass 1200
  encode "$work/chick.sox" chick 0
}

# --- door: two wooden knocks, about 0.5 s ------------------------------------------------
make_door() {
  sx "${nul[@]}" "${fmt[@]}" "$work/knock_tone.sox" synth 0.1 sine 160/90 fade q 0.002 0.1 0.09
  sx "${nul[@]}" "${fmt[@]}" "$work/knock_noise.sox" synth 0.1 brownnoise fade q 0.001 0.1 0.095 \
    lowpass 900
  sx -m -v 0.8 "$work/knock_tone.sox" -v 0.6 "$work/knock_noise.sox" "$work/knock.sox"
  silence "$work/knock_gap.sox" 2400
  silence "$work/knock_end.sox" 4400
  sx "$work/knock.sox" "$work/knock_gap.sox" "$work/knock.sox" "$work/knock_end.sox" \
    "$work/door.sox" reverb 25 50 40 trim 0 0.5 fade q 0 0.5 0.08
  encode "$work/door.sox" door 0
}

# --- washing: a scrubbing loop of exactly 1.5 s ------------------------------------------
make_washing() {
  local n=$((RATE * 3 / 2)) x=2205
  # longer than the loop so the filter has settled and the crossfade has material after it
  sx "${nul[@]}" "${fmt[@]}" "$work/scrub_raw.sox" synth 2.5 pinknoise sinc 700-5000 \
    trim 0.3 "$((n + x))s"
  loop_crossfade "$work/scrub_raw.sox" "$work/scrub.sox" "$n" "$x"
  # six strokes of 0.25 s: a whole number of cycles, so the stroke rhythm runs on over the join
  sx "$work/scrub.sox" "$work/washing.sox" tremolo 4 75
  encode "$work/washing.sox" washing 0
}

# --- sound_grow: a rising sparkle, about 0.6 s -------------------------------------------
make_grow() {
  voice "$work/grow_notes.sox" sine 1400 0.5 70 15:1 19:1 22:1 27:1 31:1 34:1 39:3
  silence "$work/grow_end.sox" 2600
  sx "$work/grow_notes.sox" "$work/grow_end.sox" "$work/grow.sox" \
    reverb 40 50 60 trim 0 0.6 fade q 0 0.6 0.12
  encode "$work/grow.sox" sound_grow 0
}

# --- saw: a whirring machine, about 1.5 s ------------------------------------------------
make_saw() {
  sx "${nul[@]}" "${fmt[@]}" "$work/saw_hum.sox" synth 1.5 sawtooth 70 vol 0.5 lowpass 1400 tremolo 9 40
  sx "${nul[@]}" "${fmt[@]}" "$work/saw_whir.sox" synth 1.5 whitenoise sinc 900-2600 tremolo 18 70
  sx "${nul[@]}" "${fmt[@]}" "$work/saw_whine.sox" synth 1.5 sine 620/880 tremolo 6 30
  sx -m -v 0.5 "$work/saw_hum.sox" -v 0.35 "$work/saw_whir.sox" -v 0.2 "$work/saw_whine.sox" \
    "$work/saw.sox" fade q 0.12 1.5 0.3
  encode "$work/saw.sox" saw 0
}

# --- Bramblekin_ost: a cheerful loop in C major, 8 bars of 4/4 at about 120 bpm -----------
# Chords C | G | Am | F | C | G | F | G; the last bar leads back into the first.
make_ost() {
  local e=5500 # an eighth note in samples; one bar is 8 eighths, the loop 352000 samples
  voice "$work/ost_melody.sox" pluck "$e" 0.55 30 \
    7:2 10:2 15:2 10:2 \
    5:2 10:2 14:3 12:1 \
    15:2 14:1 12:1 7:2 12:2 \
    8:2 12:2 15:2 12:2 \
    7:1 8:1 10:2 7:2 3:2 \
    5:2 2:2 5:2 10:2 \
    12:2 10:1 8:1 12:2 15:2 \
    14:2 12:1 10:1 5:2 r:2
  voice "$work/ost_bass.sox" triangle "$e" 0.5 40 \
    -21:2 -14:2 -21:2 -14:2 -26:2 -19:2 -26:2 -19:2 \
    -24:2 -17:2 -24:2 -17:2 -28:2 -21:2 -28:2 -21:2 \
    -21:2 -14:2 -21:2 -14:2 -26:2 -19:2 -26:2 -19:2 \
    -28:2 -21:2 -28:2 -21:2 -26:2 -19:2 -26:1 -24:1 -22:2
  # soft off-beat chords: each bar holds r, chord, r, chord... on the offbeat eighths
  chord_bar() { # FILE SEMI1 SEMI2 SEMI3
    local f=${1%.sox} s
    for s in "$2" "$3" "$4"; do
      voice "${f}_$s.sox" sine "$e" 0.12 60 "r:1" "$s:1" "r:1" "$s:1" "r:1" "$s:1" "r:1" "$s:1"
    done
    sx -m -v 1 "${f}_$2.sox" -v 1 "${f}_$3.sox" -v 1 "${f}_$4.sox" "$1"
  }
  chord_bar "$work/ch_C.sox" -9 -5 -2
  chord_bar "$work/ch_G.sox" -14 -10 -7
  chord_bar "$work/ch_Am.sox" -12 -9 -5
  chord_bar "$work/ch_F.sox" -16 -12 -9
  sx "$work/ch_C.sox" "$work/ch_G.sox" "$work/ch_Am.sox" "$work/ch_F.sox" \
    "$work/ch_C.sox" "$work/ch_G.sox" "$work/ch_F.sox" "$work/ch_G.sox" "$work/ost_chords.sox"
  # a kick on beats 1 and 3, a closed hat on every offbeat
  sx "${nul[@]}" "${fmt[@]}" "$work/kick.sox" synth 2000s sine 120/50 fade q 20s 2000s 1900s
  silence "$work/kick_rest.sox" "$((4 * e - 2000))"
  sx "$work/kick.sox" "$work/kick_rest.sox" "$work/kick_bar.sox"
  repeat "$work/ost_kick.sox" 16 "$work/kick_bar.sox"
  silence "$work/hat_rest.sox" "$e"
  sx "${nul[@]}" "${fmt[@]}" "$work/hat.sox" synth "${e}s" whitenoise vol 0.5 highpass 4000 \
    fade l 10s "${e}s" "$((e - 10))s"
  sx "$work/hat_rest.sox" "$work/hat.sox" "$work/hat_beat.sox"
  repeat "$work/ost_hat.sox" 32 "$work/hat_beat.sox"
  sx -m -v 0.45 "$work/ost_melody.sox" -v 0.35 "$work/ost_bass.sox" -v 0.25 "$work/ost_chords.sox" \
    -v 0.3 "$work/ost_kick.sox" -v 0.07 "$work/ost_hat.sox" "$work/ost_dry.sox"
  loop_effects "$work/ost_dry.sox" "$work/ost.sox" lowpass 7000 reverb 20 50 50
  encode "$work/ost.sox" Bramblekin_ost 1
}

# --- ending_bgm: a slow music-box loop in A minor, 8 bars of 3/4 at about 84 bpm ----------
# Chords Am | Dm | E | Am | F | Dm | E | E; the last bar leads back into the first.
make_ending() {
  local e=7875 # an eighth note in samples; one bar is 6 eighths, the loop 378000 samples
  voice "$work/end_melody.sox" pluck "$e" 0.5 35 \
    12:4 14:1 15:1 \
    17:2 15:2 12:2 \
    14:3 11:1 7:2 \
    12:6 \
    15:4 17:1 15:1 \
    12:2 8:2 5:2 \
    7:2 11:2 14:2 \
    7:4 r:2
  voice "$work/end_arp.sox" sine "$e" 0.3 50 \
    -12:1 -5:1 0:1 -5:1 3:1 -5:1 \
    -7:1 0:1 5:1 0:1 8:1 0:1 \
    -5:1 2:1 7:1 2:1 11:1 2:1 \
    -12:1 -5:1 0:1 -5:1 3:1 -5:1 \
    -16:1 -9:1 -4:1 -9:1 0:1 -9:1 \
    -7:1 0:1 5:1 0:1 8:1 0:1 \
    -5:1 2:1 7:1 2:1 11:1 2:1 \
    -5:1 2:1 7:1 2:1 11:1 14:1
  voice "$work/end_bass.sox" triangle "$e" 0.6 50 \
    -24:6 -19:6 -29:6 -24:6 -28:6 -31:6 -29:6 -29:4 -17:2
  sx -m -v 0.8 "$work/end_melody.sox" -v 0.45 "$work/end_arp.sox" -v 0.7 "$work/end_bass.sox" \
    "$work/end_dry.sox"
  loop_effects "$work/end_dry.sox" "$work/ending.sox" lowpass 4500 reverb 60 50 80 \
    echo 0.8 0.7 340 0.25
  encode "$work/ending.sox" ending_bgm 1
}

make_chick
make_door
make_washing
make_grow
make_saw
make_ost
make_ending
echo "sounds: total $(du -cb "$out"/*.ogg | tail -1 | cut -f1) bytes in $out"
