#include "engine/ui/line_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine::test {
namespace {

// One unit per character: every byte but a UTF-8 continuation byte. A breaker that counted
// bytes would wrap the Hangul and accented cases early.
int Characters(std::string_view run) {
  int n = 0;
  for (const char c : run)
    n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

struct BreakCase {
  const char* name;
  std::string text;
  int maxWidth;
  std::vector<std::string> lines;
};

class LineBreaks : public testing::TestWithParam<BreakCase> {};

TEST_P(LineBreaks, BreakAtSpacesAndCutOnlyWordsWiderThanALine) {
  const BreakCase& c = GetParam();
  std::vector<std::string> lines;
  for (const std::string_view line : BreakLines(c.text, c.maxWidth, Characters))
    lines.emplace_back(line);
  EXPECT_EQ(lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LineBreaks,
    testing::Values(
        BreakCase{"Latin", "one two three", 7, {"one two", "three"}},
        BreakCase{
            "SpanishCountsCharactersNotBytes", "¿Salir del juego?", 10, {"¿Salir del", "juego?"}},
        // Breaking at the eighth character would split 지어.
        BreakCase{
            "HangulAtSpaces", "병아리 이름을 지어 주세요", 8, {"병아리 이름을", "지어 주세요"}},
        BreakCase{"HangulWordWiderThanALine", "가나다라마바사", 3, {"가나다", "라마바", "사"}},
        BreakCase{"WideWordStartsItsOwnLine", "짧은 가나다라마바", 4, {"짧은", "가나다라", "마바"}},
        BreakCase{"WordsFollowTheRestOfAWideWord", "가나다라마 바", 4, {"가나다라", "마 바"}},
        BreakCase{"MixedScripts",
                  "소리가 꺼져 있어요. M 키를 누르면 켜져요.",
                  10,
                  {"소리가 꺼져", "있어요. M 키를", "누르면 켜져요."}},
        BreakCase{"NewlinesAlwaysBreak",
                  "게임을 끝낼까요?\n다시 오면 새 알이 기다리고 있어요.",
                  12,
                  {"게임을 끝낼까요?", "다시 오면 새 알이", "기다리고 있어요."}},
        BreakCase{"EmptyLinesStay", "a\n\nb\n", 5, {"a", "", "b", ""}},
        BreakCase{"OnlyNewlinesWithoutAWidth", "one two\nthree", 0, {"one two", "three"}},
        BreakCase{"SpacesAtABreakAreDropped", "  a  b\t c  ", 3, {"  a", "b", "c  "}},
        BreakCase{"TextWithoutSpacesFillsItsLines", "小鸡小鸡小鸡", 4, {"小鸡小鸡", "小鸡"}},
        // Decomposed é is two characters here, wider than the line; it stays whole.
        BreakCase{
            "MarksStayWithTheirCharacter", "e\u0301e\u0301 a", 1, {"e\u0301", "e\u0301", "a"}},
        BreakCase{"ConjoiningHangulStaysWhole",
                  "\u1100\u1161\u11A8\u1100\u1161",
                  2,
                  {"\u1100\u1161\u11A8", "\u1100\u1161"}},
        // The first two bytes of 가 with the third missing: one broken character, then 가.
        BreakCase{"IllFormedBytesAreOneCharacter", "\xEA\xB0가", 1, {"\xEA\xB0", "가"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::test
