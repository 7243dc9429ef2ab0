/*
 * Checks repairing, validating and displaying UTF-8 that may be damaged or hostile to a terminal.
 * The three treatments differ in what becomes of a bad byte: ToValidUtf8 puts U+FFFD in its place,
 * Printable spells it out as an escape, and PlainName drops it. The repair cases are a
 * parameterized suite; the other two tests walk local tables and name the failing row.
 */
#include "engine/io/utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace engine {
namespace {

// A char array, so joining two of them needs a std::string on the left, as in the cases below.
constexpr char kR[] = "\xEF\xBF\xBD";  // U+FFFD

struct Utf8Case {
  const char* name;
  std::string input;
  std::string repaired;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Utf8Case. Failures then show the name instead of raw bytes.
void PrintTo(const Utf8Case& c, std::ostream* out) {
  *out << c.name;
}

class Utf8Repair : public testing::TestWithParam<Utf8Case> {};

// A cut-off but so far valid sequence counts as one bad part: F0 9F 90 at the end gives one
// U+FFFD. ED A0 80 gives three, because A0 may not follow ED, which leaves each byte bad by
// itself.
TEST_P(Utf8Repair, ReplacesEachMaximalBadSubpartOnce) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(ToValidUtf8(c.input), c.repaired);
  // Valid input must come back unchanged, and input that changes must have been invalid.
  EXPECT_EQ(IsValidUtf8(c.input), c.input == c.repaired);
  EXPECT_TRUE(IsValidUtf8(ToValidUtf8(c.input)));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Repair,
    testing::Values(
        Utf8Case{"Empty", "", ""}, Utf8Case{"Ascii", "abc", "abc"},
        Utf8Case{"EmbeddedNul", std::string("a\0b", 3), std::string("a\0b", 3)},
        Utf8Case{"AllLengths", "\xC3\xB1\xED\x95\x9C\xF0\x9F\x90\xA3",
                 "\xC3\xB1\xED\x95\x9C\xF0\x9F\x90\xA3"},
        Utf8Case{"LargestCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        Utf8Case{"StrayContinuation", "a\x80z", std::string("a") + kR + "z"},
        Utf8Case{"TwoStrayContinuations", "\x80\xBF", std::string(kR) + kR},
        Utf8Case{"InvalidLeadBytes", "\xC0\xC1\xF5\xFF", std::string(kR) + kR + kR + kR},
        Utf8Case{"OverlongTwoByte", "\xC0\xAF", std::string(kR) + kR},
        Utf8Case{"OverlongThreeByte", "\xE0\x80\xAF", std::string(kR) + kR + kR},
        Utf8Case{"Surrogate", "\xED\xA0\x80", std::string(kR) + kR + kR},
        Utf8Case{"AboveLargestCodePoint", "\xF4\x90\x80\x80", std::string(kR) + kR + kR + kR},
        Utf8Case{"TruncatedAtEnd", "ok\xF0\x9F\x90", std::string("ok") + kR},
        Utf8Case{"TruncatedBeforeAscii", "\xE2\x82z", std::string(kR) + "z"},
        Utf8Case{"TruncatedBeforeLead", "\xE2\x82\xC3\xB1", std::string(kR) + "\xC3\xB1"}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return info.param.name; });

TEST(Utf8, PrintableEscapesWhatATerminalWouldActOn) {
  const struct {
    const char* name;
    std::string input, printed;
  } cases[] = {
      {"plain text and Hangul are kept", "pet \"Ari\" \xED\x95\x9C \\ path",
       "pet \"Ari\" \xED\x95\x9C \\ path"},
      {"escape sequence that clears the screen", "\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
      {"bell, nul, DEL and line breaks", std::string("a\x07\0\x7f\r\nb", 7),
       "a\\x07\\x00\\x7f\\x0d\\x0ab"},
      {"C1 control character",
       "\xC2\x9B"
       "31m",
       "\\u009b31m"},
      {"first printable after C1 is kept", "\xC2\xA0", "\xC2\xA0"},
      {"invalid bytes, each one", "\x9B\xFF\xE2\x82", "\\x9b\\xff\\xe2\\x82"},
      {"right-to-left override and zero-width space",
       "ok\xE2\x80\xAE"
       "txt.exe\xE2\x80\x8B",
       "ok\\u202etxt.exe\\u200b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Printable(c.input), c.printed) << c.name;
    // Backslashes pass through unescaped, so a second pass finds nothing left to change.
    EXPECT_EQ(Printable(Printable(c.input)), c.printed) << c.name << ": escaping twice";
  }
}

TEST(Utf8, PlainNameDropsWhatGarblesTextAndKeepsItShort) {
  // Only the ESC byte goes from an escape sequence; its printable rest, [2J, stays. The limit
  // counts code points, not bytes: a limit of 3 keeps two Hangul syllables and an a, which is 7
  // bytes.
  const struct {
    const char* name;
    std::string input;
    std::size_t limit;
    std::string plain;
  } cases[] = {
      {"plain name and Hangul are kept", "moonhop \xED\x95\x9C", 64, "moonhop \xED\x95\x9C"},
      {"control bytes and C1",
       std::string("a\x1b[2J\0\x7f\xC2\x9B"
                   "b",
                   11),
       64, "a[2Jb"},
      {"reordering marks",
       "\xE2\x80\xAE"
       "exe.txt\xE2\x81\xA6\xEF\xBB\xBF",
       64, "exe.txt"},
      {"ill-formed bytes", "ok\xFF\xE2\x82", 64, "ok"},
      {"cut at the limit, counted in letters",
       "\xED\x95\x9C\xED\x95\x9C"
       "abc",
       3,
       "\xED\x95\x9C\xED\x95\x9C"
       "a"},
      {"ten thousand letters", std::string(10000, 'x'), 64, std::string(64, 'x')},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlainName(c.input, c.limit), c.plain) << c.name;
}

}  // namespace
}  // namespace engine
