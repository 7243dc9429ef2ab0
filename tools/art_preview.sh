#!/usr/bin/env bash
# Renders art onto one labelled contact sheet, to judge the pictures side by side.
#   tools/art_preview.sh OUT.png [FILE.svg ...]     (default: every SVG under assets/Art)
# Each picture is scaled to fit a square cell over a checkerboard, so transparency shows.
# It uses librsvg, which draws a little more than the game's SDL_image does: check anything
# unusual in the game as well.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sheet="${1:?usage: tools/art_preview.sh OUT.png [FILE.svg ...]}"
shift
# shellcheck source=tools/deps.sh
source "$root/tools/deps.sh"
command -v rsvg-convert >/dev/null || bk_install_packages librsvg2-bin

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  mapfile -t files < <(find "$root/assets/Art" -name '*.svg' | sort)
fi
[ ${#files[@]} -gt 0 ] || { echo "art_preview: no SVG files" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cell=180 cols=8 label=22
rows=$(((${#files[@]} + cols - 1) / cols))
width=$((cols * cell)) height=$((rows * (cell + label)))

{
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">\n' "$width" "$height"
  printf '<defs><pattern id="check" width="20" height="20" patternUnits="userSpaceOnUse">'
  printf '<rect width="20" height="20" fill="#d8d8de"/><rect width="10" height="10" fill="#b8b8c2"/>'
  printf '<rect x="10" y="10" width="10" height="10" fill="#b8b8c2"/></pattern></defs>\n'
  printf '<rect width="100%%" height="100%%" fill="url(#check)"/>\n'
} >"$work/sheet.svg"

i=0
for f in "${files[@]}"; do
  x=$(((i % cols) * cell)) y=$(((i / cols) * (cell + label)))
  # rendered on its own first, so a broken file shows up as a gap and a message, not a failure
  if rsvg-convert -a -w $((cell - 12)) -h $((cell - 12)) "$f" -o "$work/$i.png" 2>/dev/null; then
    printf '<image x="%d" y="%d" width="%d" height="%d" href="%d.png"/>\n' \
      $((x + 6)) $((y + 6)) $((cell - 12)) $((cell - 12)) "$i" >>"$work/sheet.svg"
  else
    echo "art_preview: cannot render $f" >&2
  fi
  name="${f#"$root/assets/Art/"}"
  printf '<text x="%d" y="%d" font-family="sans-serif" font-size="13" fill="#3b3556">%s</text>\n' \
    $((x + 6)) $((y + cell + 14)) "${name%.svg}" >>"$work/sheet.svg"
  i=$((i + 1))
done
echo '</svg>' >>"$work/sheet.svg"

rsvg-convert "$work/sheet.svg" -o "$sheet"
echo "art_preview: ${#files[@]} pictures on $sheet"
