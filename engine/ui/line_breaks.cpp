#include "engine/ui/line_breaks.h"

#include <cstddef>
#include <cstdint>

#include "engine/io/utf8.h"

namespace engine {
namespace {

// Both are ASCII, so a byte test never matches inside a multi-byte character.
bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}

// Characters drawn onto the one before them: a break ahead of one would strand an accent of
// decomposed Latin, the vowel or final of a Hangul syllable spelt in conjoining letters, or
// the joiner or variant selector of an emoji.
bool JoinsPrevious(std::uint32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1160 && c <= 0x11FF) || c == 0x200D ||
         (c >= 0xFE00 && c <= 0xFE0F);
}

// The end of the character at `i` with the marks that join it, at most `end`.
std::size_t NextCut(std::string_view text, std::size_t i, std::size_t end) {
  i += CharAt(text, i).bytes;
  while (i < end && JoinsPrevious(CharAt(text, i).codePoint))
    i += CharAt(text, i).bytes;
  return i < end ? i : end;
}

class ParagraphBreaker {
 public:
  ParagraphBreaker(std::string_view text, int maxWidth, const TextWidth& width,
                   std::vector<std::string_view>& lines)
      : text_(text), maxWidth_(maxWidth), width_(width), lines_(lines) {}

  // Lays the words on lines one by one: a word that no longer fits starts the next line, and
  // one that fits on no line is cut.
  void Run() {
    for (std::size_t i = 0;;) {
      std::size_t wordBegin = i;
      while (wordBegin < text_.size() && IsSpace(text_[wordBegin]))
        ++wordBegin;
      if (wordBegin == text_.size()) break;
      std::size_t wordEnd = wordBegin;
      while (wordEnd < text_.size() && !IsSpace(text_[wordEnd]))
        ++wordEnd;
      i = wordEnd;
      if (Fits(lineBegin_, wordEnd)) {
        lineHasWord_ = true;
        lineEnd_ = wordEnd;
        continue;
      }
      if (lineHasWord_) {
        lines_.push_back(text_.substr(lineBegin_, lineEnd_ - lineBegin_));
        lineBegin_ = wordBegin;  // the spaces between the two lines are dropped
        if (Fits(wordBegin, wordEnd)) {
          lineEnd_ = wordEnd;
          continue;
        }
      }
      CutWord(wordEnd);
      lineHasWord_ = true;
      lineEnd_ = wordEnd;
    }
    lines_.push_back(text_.substr(lineBegin_));
  }

 private:
  bool Fits(std::size_t begin, std::size_t end) const {
    return width_(text_.substr(begin, end - begin)) <= maxWidth_;
  }

  // Fills whole lines with as many characters of the line begun at lineBegin_ as fit, until
  // the rest up to `end` fits (or is one character wider than a line), which stays open for
  // the words after it. Each line measures only prefixes that fit, so a long word costs its
  // length times a line's, not its length squared.
  void CutWord(std::size_t end) {
    for (;;) {
      std::size_t cut = NextCut(text_, lineBegin_, end);
      while (cut < end) {
        const std::size_t next = NextCut(text_, cut, end);
        if (!Fits(lineBegin_, next)) break;
        cut = next;
      }
      if (cut == end) return;
      lines_.push_back(text_.substr(lineBegin_, cut - lineBegin_));
      lineBegin_ = cut;
    }
  }

  std::string_view text_;
  int maxWidth_;
  const TextWidth& width_;
  std::vector<std::string_view>& lines_;
  std::size_t lineBegin_ = 0;
  std::size_t lineEnd_ = 0;  // after the line's last word, when it has one
  bool lineHasWord_ = false;
};

}  // namespace

std::vector<std::string_view> BreakLines(std::string_view text, int maxWidth,
                                         const TextWidth& width) {
  std::vector<std::string_view> lines;
  for (std::size_t begin = 0;;) {
    const std::size_t newline = text.find('\n', begin);
    const std::string_view paragraph =
        text.substr(begin, newline == std::string_view::npos ? text.npos : newline - begin);
    if (maxWidth > 0) {
      ParagraphBreaker(paragraph, maxWidth, width, lines).Run();
    } else {
      lines.push_back(paragraph);
    }
    if (newline == std::string_view::npos) break;
    begin = newline + 1;
  }
  return lines;
}

}  // namespace engine
