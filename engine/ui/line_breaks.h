// Where a label's text breaks into lines. A line ends at each '\n' and, when a width is given,
// wraps at the spaces between words, in every script: Korean sets spaces between words as
// English and Spanish do, and its readers expect a line to end at one. Only a word wider than a
// whole line is broken between characters (so text without spaces, Chinese say, still fills its
// lines), never inside a UTF-8 sequence nor before a mark that belongs to the character ahead of
// it. The spaces where a line wraps are dropped: left at its end they would push a centred or
// right-aligned line off its place, and at the start of the next they would indent it. Every
// other space is kept, leading and trailing ones included.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace engine {

// Width of a run of text (never containing '\n') in the unit of BreakLines' `maxWidth`; it
// should grow as the run does.
using TextWidth = std::function<int(std::string_view)>;

// The lines of `text` in order, as views into it (so `text` must outlive them); as many as it
// has '\n' plus one, more where lines wrap. With `maxWidth` <= 0 only '\n' breaks. A line is
// wider than `maxWidth` only when it is a single character that is, or when spaces at the end
// of the text or before a '\n' make it so.
std::vector<std::string_view> BreakLines(std::string_view text, int maxWidth,
                                         const TextWidth& width);

}  // namespace engine
