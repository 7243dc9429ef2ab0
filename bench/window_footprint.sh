#!/bin/sh
# Threads and resident memory of the game in a window, with --renderer=auto against
# --renderer=software, medians of RUNS runs of SECONDS each, on a private Xvfb screen.
# Usage: bench/window_footprint.sh [PROGRAM] [RUNS] [SECONDS]
set -eu
program=${1:-build/release/game/bramblekin}
runs=${2:-5}
seconds=${3:-5}
display=:$((90 + $$ % 100))
work=$(mktemp -d)
Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for renderer in auto software; do
  : >"$work/threads"
  : >"$work/rss"
  i=0
  while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    DISPLAY=$display "$program" --scene SceneGame --renderer="$renderer" --data-dir "$work/data" \
      >/dev/null 2>&1 &
    pid=$!
    sleep "$seconds"
    ls "/proc/$pid/task" | wc -l >>"$work/threads"
    awk '/VmRSS/ { print $2 }' "/proc/$pid/status" >>"$work/rss"
    kill -TERM "$pid"
    wait "$pid" || true
  done
  echo "$renderer: threads $(median <"$work/threads"), RSS $(($(median <"$work/rss") / 1024)) MiB"
done
