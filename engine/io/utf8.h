// UTF-8 checks and repair. Text that reaches a JSON file or a JSON parser goes through here
// first, so a stray byte from a damaged file or a bad caller never turns into an exception.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// True when `text` is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Returns `text` with each maximal ill-formed subsequence replaced by one U+FFFD; valid input
// comes back unchanged.
std::string ToValidUtf8(std::string_view text);

// `text` made safe to print on a terminal: control characters (C0, DEL and C1, line breaks
// included) and bytes that are not valid UTF-8 are written as \xNN, or \u00NN for a C1
// character, so that a damaged file or a script line cannot move the cursor, clear the screen
// or split a log line. Everything else is kept; printable text comes back unchanged.
std::string Printable(std::string_view text);

}  // namespace engine
