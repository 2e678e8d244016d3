#!/usr/bin/env bash
# Regenerates the interface sounds from plain sine tones (sox + lame). The results are committed,
# so the build needs neither tool.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
make() { # name, then sox synth arguments
  local name=$1; shift
  sox -n -r 44100 -c 1 -b 16 "$tmp/$name.wav" "$@"
  lame --quiet -b 64 --resample 44.1 "$tmp/$name.wav" "$name.mp3"
}
# Press: a short rising two-note blip.
make ptt-start synth 0.07 sine 660 fade q 0.005 0.07 0.02 : synth 0.09 sine 990 fade q 0.005 0.09 0.04 vol 0.5
# Release: the same two notes falling.
make ptt-activate synth 0.07 sine 990 fade q 0.005 0.07 0.02 : synth 0.09 sine 660 fade q 0.005 0.09 0.04 vol 0.5
# Task complete: a soft major third with a longer tail.
make task-complete synth 0.35 sine 784 sine 988 fade q 0.01 0.35 0.25 vol 0.4
