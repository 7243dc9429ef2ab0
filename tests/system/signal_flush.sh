#!/bin/sh
# A hang-up (the terminal closed) ends a run like a quit: preferences flushed, exit code 0.
# Usage: signal_flush.sh PROGRAM WORK_DIR SIGNAL
set -eu
program=$1
work=$2
signal=$3
rm -rf "$work"
mkdir -p "$work"
# Mute (a change the game does not flush itself: the store saves it within a second of game
# time), then idle far longer than the test.
{
  printf 'key m\nexpect pref BGM 0\n'
  # A single wait is capped at an hour; ten of them outlast any test run.
  for _ in 1 2 3 4 5 6 7 8 9 10; do printf 'wait 3600\n'; done
} >"$work/mute.txt"
# A background job of sh starts with SIGINT ignored, which the game rightly keeps ignoring.
env --default-signal=INT "$program" --headless --scene SceneGame --script "$work/mute.txt" --data-dir "$work/data" \
  --events "$work/events.jsonl" 2>"$work/stderr" &
pid=$!
tries=0
# A headless run is far faster than real time: the change is on disk long before the signal.
until grep -q '"BGM": *0' "$work/data/prefs.json" 2>/dev/null; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ]; then
    kill -KILL "$pid"
    echo "the mute never reached prefs.json while the game ran"
    exit 1
  fi
  sleep 0.1
done
kill "-$signal" "$pid"
# Whatever happens, the run must not outlive the test.
tries=0
while kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 100 ]; do
  tries=$((tries + 1))
  sleep 0.1
done
kill -KILL "$pid" 2>/dev/null && echo "still running 10 s after SIG$signal"
rc=0
wait "$pid" || rc=$?
cat "$work/stderr"
[ "$rc" -eq 0 ] || { echo "exit code $rc after SIG$signal, expected 0"; exit 1; }
grep -q '"prefs_flush"' "$work/events.jsonl" || { echo "no flush in the event log"; exit 1; }
grep -q '"quit"' "$work/events.jsonl" || { echo "the run did not end as a quit does"; exit 1; }
grep -q "SIG$signal, saving and quitting" "$work/stderr" || { echo "no line on stderr"; exit 1; }
