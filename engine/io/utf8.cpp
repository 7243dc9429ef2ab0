/*
 * Checks, repairs and filters UTF-8 in steps of one sequence. SequenceLength does the judging for
 * all the public functions: it gives the length of a good sequence, or 0 and the number of bad
 * bytes to step over. Both lengths are at least 1, so the loops here always move forward.
 * CodePoint decodes only what SequenceLength has accepted, and does no checks itself.
 */
#include "engine/io/utf8.h"

#include <cstddef>
#include <cstdint>

namespace engine {
namespace {

// Length of the well-formed sequence starting at `i`, or 0 when it is ill-formed; in that case
// `bad` is the length of the maximal subpart to replace (at least 1). The second-byte ranges
// are the ones that rule out overlongs, surrogates and code points above U+10FFFF.
std::size_t SequenceLength(std::string_view s, std::size_t i, std::size_t& bad) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t b0 = byte(i);
  bad = 1;
  if (b0 < 0x80) return 1;
  std::size_t need = 0;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    // Continuation bytes with no lead, C0 and C1 (which could only start overlongs) and F5 to FF
    // cannot begin a sequence.
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return 0;
    const std::uint8_t b = byte(i + k);
    if (b < lo || b > hi) return 0;
    // Only the second byte has a narrowed range; later ones may be anything from 80 to BF.
    lo = 0x80;
    hi = 0xBF;
    // Counts the bytes accepted so far. E2 82 41 fails at 41 with `bad` at 2, so E2 82 is replaced
    // as one unit and the 'A' is read afresh.
    bad = k + 1;
  }
  return need + 1;
}

// The code point of the well-formed sequence of `n` bytes at `i`.
std::uint32_t CodePoint(std::string_view s, std::size_t i, std::size_t n) {
  std::uint32_t c = static_cast<std::uint8_t>(s[i]);
  if (n == 1) return c;
  // Strips the length bits from the lead byte: the mask is 1F, 0F or 07 for n = 2, 3 or 4. For E2
  // 82 AC, E2 leaves 2, then 82 makes it 82 and AC makes it 20AC.
  c &= 0x7Fu >> n;
  for (std::size_t k = 1; k < n; ++k)
    c = (c << 6) | (static_cast<std::uint8_t>(s[i + k]) & 0x3Fu);
  return c;
}

// Marks and overrides that reorder text or hide it.
bool IsHiddenMark(std::uint32_t c) {
  // These code points all take three bytes in UTF-8, which Printable relies on when it tests n ==
  // 3 first.
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace

Utf8Char CharAt(std::string_view text, std::size_t i) {
  std::size_t bad = 0;
  const std::size_t n = SequenceLength(text, i, bad);
  if (n == 0) return {0xFFFD, bad};
  return {CodePoint(text, i, n), n};
}

bool IsValidUtf8(std::string_view text) {
  std::size_t bad = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = SequenceLength(text, i, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string ToValidUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  // Some slack, since a single bad byte grows into the three bytes of U+FFFD; the string still
  // grows by itself if there are many.
  out.reserve(text.size() + 8);
  std::size_t bad = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = SequenceLength(text, i, bad);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      i += bad;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  // Writes one byte as two lower-case hex digits after the prefix, so 0x1B becomes \x1b.
  const auto escape = [&](const char* prefix, std::uint8_t b) {
    out += prefix;
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  };
  std::size_t bad = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto b0 = static_cast<std::uint8_t>(text[i]);
    const std::size_t n = SequenceLength(text, i, bad);
    if (n == 0) {
      // Each bad byte gets its own escape, so the original bytes can still be read in the output,
      // unlike in ToValidUtf8.
      for (std::size_t k = 0; k < bad; ++k)
        escape("\\x", static_cast<std::uint8_t>(text[i + k]));
      i += bad;
    } else if (n == 1 && (b0 < 0x20 || b0 == 0x7F)) {
      escape("\\x", b0);
      i += 1;
    } else if (n == 2 && b0 == 0xC2 && static_cast<std::uint8_t>(text[i + 1]) < 0xA0) {
      escape("\\u00", static_cast<std::uint8_t>(text[i + 1]));
      i += 2;
    } else if (n == 3 && IsHiddenMark(CodePoint(text, i, n))) {
      const std::uint32_t c = CodePoint(text, i, n);
      escape("\\u", static_cast<std::uint8_t>(c >> 8));
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
      i += 3;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string PlainName(std::string_view text, std::size_t maxCodePoints) {
  std::string out;
  std::size_t kept = 0;
  std::size_t bad = 0;
  // Only kept characters count towards the limit, so dropped ones do not shorten the name; a limit
  // of 0 gives an empty string.
  for (std::size_t i = 0; i < text.size() && kept < maxCodePoints;) {
    const std::size_t n = SequenceLength(text, i, bad);
    if (n == 0) {
      i += bad;
      continue;
    }
    const std::uint32_t c = CodePoint(text, i, n);
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    if (!control && !IsHiddenMark(c)) {
      out.append(text.substr(i, n));
      ++kept;
    }
    i += n;
  }
  return out;
}

}  // namespace engine
