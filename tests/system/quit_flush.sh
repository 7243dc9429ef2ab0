#!/bin/sh
# Quitting saves what changed too recently for the store's own save: a mute on the script's last
# frame is on disk after the run.
# Usage: quit_flush.sh PROGRAM WORK_DIR
set -eu
program=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
printf 'frames 2\nkey m\nexpect pref BGM 0\n' >"$work/mute.txt"
"$program" --headless --scene SceneGame --script "$work/mute.txt" --data-dir "$work/data" \
  --events "$work/events.jsonl" 2>"$work/stderr" || { cat "$work/stderr"; exit 1; }
grep -q '"BGM": *0' "$work/data/prefs.json" || { echo "prefs.json was not flushed at quit"; exit 1; }
# A flush after the quit in the event log: the quit's own.
sed -n '/"kind":"quit"/,$p' "$work/events.jsonl" | grep -q '"prefs_flush"' ||
  { echo "no flush after the quit"; exit 1; }
