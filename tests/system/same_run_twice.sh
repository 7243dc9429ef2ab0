#!/bin/sh
# Runs the game twice from the same fresh data folder with the same arguments: both runs must
# write the same event log, line for line (frame numbers included).
#   same_run_twice.sh DIR BRAMBLEKIN ARGS...
set -e
dir=$1
shift
mkdir -p "$dir"
for run in 1 2; do
  rm -rf "$dir/data"
  "$@" --data-dir "$dir/data" --events "$dir/events$run.jsonl"
done
cmp "$dir/events1.jsonl" "$dir/events2.jsonl"
