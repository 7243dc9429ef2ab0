#!/usr/bin/python3
"""Writes the page's font: NanumGothic cut to what the game can show.

Chromium's font sanitizer refuses the file as Debian ships it (empty TSI* tables, which only
a hinting editor reads), so they are left out; and the page carries only Basic Latin, Latin-1
(Spanish accents and marks), general punctuation, Hangul (syllables, jamo and compatibility
jamo, which an input method shows while composing) and any other character in the game's text
files, instead of all 4.7 MB.

  make_font.py FONT ASSETS_DIR OUT
"""
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

RANGES = [(0x20, 0x7E), (0xA0, 0xFF), (0x1100, 0x11FF), (0x2000, 0x206F), (0x3000, 0x303F),
          (0x3130, 0x318F), (0xAC00, 0xD7A3), (0xFF01, 0xFF5E)]


def game_characters(assets):
    chars = set()
    for path in pathlib.Path(assets).rglob("*"):
        if path.suffix in (".csv", ".txt", ".json"):
            chars.update(ord(c) for c in path.read_text(encoding="utf-8", errors="ignore"))
    return {c for c in chars if c >= 0x20}


def main():
    font_path, assets, out = sys.argv[1:4]
    font = TTFont(font_path)
    for tag in [t for t in font.keys() if t.startswith("TSI")]:
        del font[tag]
    wanted = set()
    for lo, hi in RANGES:
        wanted.update(range(lo, hi + 1))
    wanted |= game_characters(assets)
    options = subset.Options()
    options.layout_features = ["*"]
    options.notdef_outline = True
    options.name_IDs = ["*"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(wanted))
    subsetter.subset(font)
    font.save(out)


if __name__ == "__main__":
    main()
