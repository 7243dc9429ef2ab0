#!/bin/sh
# Writes the section-6 man page from the program's --help text.
# Usage: help_to_man.sh PROGRAM VERSION OUT
#
# The help text's shape: "Usage: NAME ARGS", a blank line, a description paragraph, then
# sections headed "Title:" whose entries are "  TERM   text", with longer text (or text after
# a long TERM) continued on lines indented to the text column.
set -eu
program=$1
version=$2
out=$3

"$program" --help | awk -v version="$version" '
function esc(s) {
  gsub(/\\/, "\\e", s)
  gsub(/-/, "\\-", s)
  if (s ~ /^[.'\'']/) s = "\\&" s
  return s
}
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
NR == 1 {
  sub(/^Usage: /, "")
  name = $1
  rest = $0
  sub(/^[^ ]+ */, "", rest)
  next
}
state == "" && /^$/ { state = "desc"; next }
state == "desc" && /^[^ ].*:$/ { state = "body" }
state == "desc" {
  if (!headerDone) {
    summary = $0
    sub(/\.$/, "", summary)
    print ".TH " toupper(name) " 6 \"\" \"" name " " version "\" \"Games\""
    print ".SH NAME"
    print esc(name) " \\- " esc(summary)
    print ".SH SYNOPSIS"
    print ".B " esc(name)
    print esc(rest)
    print ".SH DESCRIPTION"
    headerDone = 1
  }
  if ($0 != "") print esc($0)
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
' > "$out.tmp"
mv "$out.tmp" "$out"
