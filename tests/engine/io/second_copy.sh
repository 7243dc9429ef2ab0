#!/bin/sh
# A second copy of the game on a data folder in use (here held with flock(1), as the first copy
# holds it) must stop with exit 1 and one line, before it reads or writes anything there. The
# folder is held exclusively and then shared: a game that took its own lock shared would get
# past a shared holder.
# Usage: second_copy.sh BRAMBLEKIN SCRATCH_FOLDER
set -u
game=$1 dir=$2
for mode in --exclusive --shared; do
  rm -rf "$dir" && mkdir -p "$dir/data" || exit 1
  printf 'saved' > "$dir/data/prefs.json"
  flock "$mode" "$dir/data" "$game" --headless --data-dir "$dir/data" --frames 5 2> "$dir/stderr"
  rc=$?
  fail() { echo "second_copy ($mode): $*"; cat "$dir/stderr"; exit 1; }
  [ "$rc" -eq 1 ] || fail "exit code $rc, not 1"
  [ "$(wc -l < "$dir/stderr")" -eq 1 ] || fail "not one line on stderr"
  grep -q 'in use by another copy' "$dir/stderr" || fail "the line does not say why"
  [ "$(ls -A "$dir/data")" = prefs.json ] || fail "files were added: $(ls -A "$dir/data")"
  [ "$(cat "$dir/data/prefs.json")" = saved ] || fail "prefs.json was changed"
done
echo "second_copy: refused as expected"
