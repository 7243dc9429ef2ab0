// UTF-8 checks and repair. Text that reaches a JSON file or a JSON parser goes through here
// first, so a stray byte from a damaged file or a bad caller never turns into an exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// True when `text` is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

struct Utf8Char {
  std::uint32_t codePoint;  // U+FFFD for an ill-formed sequence
  std::size_t bytes;        // at least 1
};

// The character that starts at byte `i` (which must be below text.size()): a well-formed
// sequence, or an ill-formed one's maximal subpart (as ToValidUtf8 replaces it), so stepping by
// `bytes` never lands inside a character.
Utf8Char CharAt(std::string_view text, std::size_t i);

// Returns `text` with each maximal ill-formed subsequence replaced by one U+FFFD; valid input
// comes back unchanged.
std::string ToValidUtf8(std::string_view text);

// `text` made safe to print on a terminal: control characters (C0, DEL and C1, line breaks
// included) and bytes that are not valid UTF-8 are written as \xNN, or \u00NN for a C1
// character, and the marks that reorder or hide text (those PlainName drops) as \uNNNN, so
// that a damaged file, a script line or a server cannot move the cursor, clear the screen,
// split a log line or turn it around. Everything else is kept; printable text comes back
// unchanged.
std::string Printable(std::string_view text);

// `text` as a short plain name, for text from outside that ends up in names (an analytics
// event's): control characters, the marks and overrides that reorder or hide text (U+200B to
// U+200F, U+202A to U+202E, U+2060 to U+2069, U+FEFF) and ill-formed bytes are dropped, and at
// most `maxCodePoints` characters are kept.
std::string PlainName(std::string_view text, std::size_t maxCodePoints);

}  // namespace engine
