#!/bin/sh
# Writes the section-6 man page from the program's --help text and the written parts.
# Usage: help_to_man.sh PROGRAM VERSION DATE WRITTEN OUT
#
# The help text's shape: "Usage: NAME ARGS", a blank line, a one-line summary (the NAME line),
# then sections headed "Title:" whose entries are "  TERM   text", with longer text (or text
# after a long TERM) continued on lines indented to the text column. WRITTEN is roff: the lines
# above its marker line (".\" The sections of --help come here.") go before the sections of
# --help, the rest after them.
set -eu
program=$1
version=$2
date=$3
written=$4
out=$5
trap 'rm -f "$out.tmp"' EXIT

"$program" --help | awk -v version="$version" -v date="$date" -v written="$written" '
function esc(s) {
  gsub(/\\/, "\\e", s)
  gsub(/-/, "\\-", s)
  if (s ~ /^[.'\'']/) s = "\\&" s
  return s
}
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
BEGIN {
  part = "before"
  heading = 1
  while ((getline line < written) > 0) {
    if (line ~ /^\.\\" The sections of --help come here\./) { part = "after"; heading = 0; continue }
    # The comment at the top is about the written file, not the page.
    if (heading && line ~ /^\.\\"/) continue
    heading = 0
    if (part == "before") before = before line "\n"
    else after = after line "\n"
  }
  close(written)
  if (part != "after") { print "help_to_man: no marker line in " written > "/dev/stderr"; exit 1 }
}
NR == 1 {
  sub(/^Usage: /, "")
  name = $1
  rest = $0
  sub(/^[^ ]+ */, "", rest)
  next
}
state == "" && /^$/ { state = "summary"; next }
state == "summary" && /^$/ { next }
state == "summary" {
  summary = $0
  sub(/\.$/, "", summary)
  summary = tolower(substr(summary, 1, 1)) substr(summary, 2)
  print ".TH " toupper(name) " 6 \"" date "\" \"" name " " version "\" \"Games\""
  print ".SH NAME"
  print esc(name) " \\- " esc(summary)
  print ".SH SYNOPSIS"
  print ".B " esc(name)
  print esc(rest)
  printf "%s", before
  state = "body"
  next
}
/^$/ { next }
/^[^ ].*:$/ {
  title = $0
  sub(/:$/, "", title)
  print ".SH \"" toupper(title) "\""
  next
}
/^                  / { print esc(trim($0)); next }
/^  / {
  line = substr($0, 3)
  term = line
  text = ""
  if (match(line, /  +/)) {
    term = substr(line, 1, RSTART - 1)
    text = substr(line, RSTART + RLENGTH)
  }
  print ".TP"
  print "\\fB" esc(term) "\\fR"
  if (text != "") print esc(text)
  next
}
{ print esc($0) }
END { printf "%s", after }
' > "$out.tmp"
mv "$out.tmp" "$out"
