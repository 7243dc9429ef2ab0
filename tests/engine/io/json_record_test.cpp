/*
 * Checks that structs declared with BK_RECORD turn into JSON text and back. Two sample records
 * cover plain numbers, strings, nested records and lists. Reading is tested at three levels: valid
 * text restores every value, a valid object with some bad values keeps the rest and logs one
 * summary line, and text that is not a JSON object fails and leaves defaults. The later tests
 * cover broken UTF-8, non-finite numbers and replayed fuzz inputs.
 */
#include "engine/io/json_record.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/io/utf8.h"
#include "tests/engine/io/io_test_support.h"
#include "tests/fuzz/inputs/json_record_input.h"

// Records live in the game's namespaces, not in engine's.
namespace shop {

struct Can {
  std::string name;
  int head = 0;
  int eye = 0;
  int days = 0;
  // Compares every field, so a round trip that loses any one of them fails.
  bool operator==(const Can&) const = default;
};
BK_RECORD(Can, name, head, eye, days);

// The fields are deliberately not in alphabetical order: zeta before alpha shows whether the
// output follows the declaration or a sorted map.
struct Shelf {
  std::string zeta;
  int alpha = 0;
  // A default other than zero shows whether a skipped value keeps the field's default or is merely
  // zeroed.
  float mid = 1.5f;
  bool on = false;
  std::vector<Can> cans;
  Can featured;
  std::vector<int> order;
  std::vector<std::string> tags;
  // vector<bool> hands out proxies instead of bool references, so it does not behave like the
  // other lists in generic code.
  std::vector<bool> flags;
  double ratio = 0;
  std::int64_t big = 0;
  unsigned small = 0;
  std::vector<std::vector<int>> grid;
  bool operator==(const Shelf&) const = default;
};
BK_RECORD(Shelf, zeta, alpha, mid, on, cans, featured, order, tags, flags, ratio, big, small, grid);

// A record without fields must still write an object, "{}".
struct Empty {};
BK_RECORD(Empty);

}  // namespace shop

namespace engine {
namespace {

using shop::Can;
using shop::Shelf;
using test::StderrLinesOf;

TEST(JsonRecord, WritesCompactFieldsInDeclarationOrder) {
  EXPECT_EQ(ToJson(Can{"Ari", 2, -5, 12}), R"({"name":"Ari","head":2,"eye":-5,"days":12})");
  Shelf shelf;
  shelf.zeta = "z";
  shelf.cans = {Can{"a", 1, 0, 0}};
  shelf.flags = {true, false};
  shelf.grid = {{1, 2}, {}};
  EXPECT_EQ(ToJson(shelf),
            R"({"zeta":"z","alpha":0,"mid":1.5,"on":false,"cans":[{"name":"a","head":1,"eye":0,)"
            R"("days":0}],"featured":{"name":"","head":0,"eye":0,"days":0},"order":[],"tags":[],)"
            R"("flags":[true,false],"ratio":0.0,"big":0,"small":0,"grid":[[1,2],[]]})");
  EXPECT_EQ(ToJson(shop::Empty{}), "{}");
  EXPECT_EQ(ToJson(std::vector<Can>{}), "[]");
}

TEST(JsonRecord, RoundTripKeepsEveryValue) {
  Shelf shelf;
  // sizeof counts the closing zero, so one is subtracted; the zero byte inside the text stays and
  // must survive the trip.
  static constexpr char kAwkward[] = "quotes \" slash \\ newline \n tab \t nul \0 한글 🐣";
  shelf.zeta = std::string(kAwkward, sizeof kAwkward - 1);
  shelf.alpha = INT_MIN;
  // 0.1 has no exact binary form, so the text needs enough digits to give back the same float.
  shelf.mid = 0.1f;
  shelf.on = true;
  shelf.cans = {Can{"Ari", INT_MAX, -1, 3}, Can{"", 0, 0, 0}};
  shelf.featured = Can{"ñandú", 7, 7, 7};
  shelf.order = {3, -1, 0};
  shelf.tags = {"", "x"};
  shelf.flags = {false, true, true};
  shelf.ratio = 1e-300;
  shelf.big = std::numeric_limits<std::int64_t>::min();
  shelf.small = std::numeric_limits<unsigned>::max();
  shelf.grid = {{}, {1}, {2, 3}};

  Shelf read;
  ASSERT_TRUE(FromJson(ToJson(shelf), read));
  EXPECT_EQ(read, shelf);

  // A list can be the root of a document as well as a field.
  const std::vector<Can> cans = shelf.cans;
  std::vector<Can> cans_read;
  ASSERT_TRUE(FromJson(ToJson(cans), cans_read));
  EXPECT_EQ(cans_read, cans);
}

struct LenientCase {
  const char* name;
  const char* input;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*expect)(Shelf&);    // applied to a default Shelf to give the expected result
  const char* summary_part;  // what the one summary line must contain, nullptr for no line
};

void PrintTo(const LenientCase& c, std::ostream* out) {
  *out << c.name;
}

class JsonRecordLenient : public testing::TestWithParam<LenientCase> {};

TEST_P(JsonRecordLenient, KeepsWhatIsValid) {
  const LenientCase& c = GetParam();
  Shelf read;
  // Cases that never mention zeta would show "stale" if the read did not reset the record first.
  read.zeta = "stale";  // a read starts from defaults, not from what was there
  bool ok = false;
  const auto lines = StderrLinesOf([&] { ok = FromJson(c.input, read, "shelf"); });
  // Ignored values do not make the read fail; only the summary line tells of them.
  ASSERT_TRUE(ok);
  Shelf expected;
  c.expect(expected);
  // Comparing the JSON text makes a failure readable, as both records are printed in full.
  EXPECT_EQ(ToJson(read), ToJson(expected));
  if (c.summary_part == nullptr) {
    // lines[0] is evaluated only when the check fails, and then a line exists.
    EXPECT_TRUE(lines.empty()) << lines[0];
  } else {
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("json: shelf: ")) << lines[0];
    EXPECT_NE(lines[0].find(c.summary_part), std::string::npos) << lines[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, JsonRecordLenient,
    testing::Values(
        LenientCase{"UnknownKeysIgnored",
                    R"({"zeta":"z","nope":[1,{"a":2}],"featured":{"name":"n","extra":true}})",
                    [](Shelf& s) {
                      s.zeta = "z";
                      s.featured.name = "n";
                    },
                    nullptr},
        LenientCase{"MissingKeysDefault", R"({"alpha":3})", [](Shelf& s) { s.alpha = 3; }, nullptr},
        LenientCase{"EmptyObject", "{}", [](Shelf&) {}, nullptr},
        LenientCase{"NullsKeepDefaults", R"({"mid":null,"zeta":null,"cans":[null]})",
                    [](Shelf& s) { s.cans = {Can{}}; }, nullptr},
        LenientCase{"IntegersReadAsFloats", R"({"mid":2,"ratio":-3})",
                    [](Shelf& s) {
                      // Whole numbers are accepted for float and double fields without a summary
                      // line.
                      s.mid = 2;
                      s.ratio = -3;
                    },
                    nullptr},
        LenientCase{"WrongKindsKeepDefaults",
                    R"({"zeta":4,"alpha":"3","mid":"x","on":1,"cans":{},"featured":[]})",
                    [](Shelf&) {},
                    "6 value(s) of the wrong kind or out of range ignored (first "
                    "at zeta)"},
        LenientCase{"IntegersMustFitTheirField",
                    R"({"alpha":2147483648,"small":-1,"big":9223372036854775808,)"
                    R"("order":[1,2.5,3]})",
                    [](Shelf& s) {
                      // Only 2.5 leaves the list. With alpha one above INT_MAX, small below zero
                      // and big one above the 64-bit maximum, that makes 4 ignored values.
                      s.order = {1, 3};
                    },
                    "4 value(s)"},
        LenientCase{"FloatsMustFitTheirField", R"({"mid":1e39,"ratio":1e308})",
                    [](Shelf& s) { s.ratio = 1e308; },
                    "1 value(s) of the wrong kind or out of range ignored (first at mid)"},
        LenientCase{"ElementsOfWrongKindDropped",
                    R"({"cans":[{"name":"a"},5,{"name":"b"}],"tags":["x",1,"y"],)"
                    R"("grid":[[1],"no",[2,"n"]]})",
                    [](Shelf& s) {
                      // Bad elements are dropped and later ones move up, but the summary gives the
                      // position in the input: cans[1] is the 5, although "b" ends up at index 1.
                      s.cans = {Can{"a", 0, 0, 0}, Can{"b", 0, 0, 0}};
                      s.tags = {"x", "y"};
                      s.grid = {{1}, {2}};
                    },
                    "first at cans[1]"},
        LenientCase{"NestedFieldNamedInSummary",
                    R"({"cans":[{"name":"a"},{"name":"b","head":"big"}]})",
                    [](Shelf& s) {
                      // A bad field costs only itself: the second can stays, with its name and the
                      // default head.
                      s.cans = {Can{"a", 0, 0, 0}, Can{"b", 0, 0, 0}};
                    },
                    "first at cans[1].head"}),
    [](const testing::TestParamInfo<LenientCase>& info) { return info.param.name; });

// Holds broken or cut-off text, a lone surrogate, raw bytes and deep nesting, along with valid
// JSON such as [] and 42 whose root is not an object. A record needs an object, so these fail as
// well.
std::vector<std::string> MalformedInputs() {
  return {"",
          "   ",
          "{",
          R"({"zeta":)",
          R"({"zeta":"a"} trailing)",
          R"({'zeta':1})",
          R"({"ratio":1e999})",  // the parser refuses numbers beyond double range
          R"({"zeta":"\ud800"})",
          std::string("\x00\xff{\x01}", 5),
          "[]",
          "null",
          "42",
          R"("text")",
          std::string(100000, '[') + std::string(100000, ']')};
}

TEST(JsonRecord, MalformedDocumentsLeaveTheRecordDefault) {
  for (const std::string& input : MalformedInputs()) {
    // Cut to 24 characters so that the 200000-byte input does not flood a failure message.
    SCOPED_TRACE(input.substr(0, 24));
    Shelf read;
    read.zeta = "stale";
    read.cans = {Can{"stale", 1, 1, 1}};
    // Starts as the opposite of the expected result, so it must really be set by the call.
    bool ok = true;
    const auto lines = StderrLinesOf([&] { ok = FromJson(input, read, "shelf"); });
    EXPECT_FALSE(ok);
    // A failed read also clears what was there, so a caller never sees old values mixed with
    // defaults.
    EXPECT_EQ(read, Shelf{});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("json: shelf: ")) << lines[0];
  }
}

TEST(JsonRecord, InvalidUtf8IsReplacedNotThrown) {
  // The UTF-8 bytes of U+FFFD, the replacement character.
  const std::string r = "\xEF\xBF\xBD";
  Shelf read;
  bool ok = false;
  const auto lines = StderrLinesOf([&] {
    // The literal is split after \xff because the following b would be taken as another hex digit.
    // The key with the bad byte becomes an unknown name, so its 1 does not reach zeta.
    ok = FromJson(
        "{\"zeta\":\"a\xff"
        "b\",\"tags\":[\"\xc3\"],\"ze\xfeta\":1}",
        read);
  });
  ASSERT_TRUE(ok);
  EXPECT_TRUE(lines.empty()) << lines[0];
  EXPECT_EQ(read.zeta, "a" + r + "b");
  EXPECT_EQ(read.tags, std::vector<std::string>{r});

  // The writer must repair bad bytes too, or its own output would not be valid UTF-8. Each of the
  // two stray bytes in the name gets its own replacement.
  Shelf bad;
  bad.zeta = "x\xc3";
  bad.cans = {Can{"\xff\xfe", 0, 0, 0}};
  const std::string text = ToJson(bad);
  EXPECT_TRUE(IsValidUtf8(text));
  ASSERT_TRUE(FromJson(text, read));
  EXPECT_EQ(read.zeta, "x" + r);
  EXPECT_EQ(read.cans.at(0).name, r + r);
}

// JSON has no NaN or infinity, so null stands in and the read keeps the default, 1.5 for mid. The
// stored values are therefore lost, and the result equals a fresh Shelf.
TEST(JsonRecord, NonFiniteFloatsWriteNullAndReadBackAsDefault) {
  Shelf shelf;
  shelf.mid = std::numeric_limits<float>::quiet_NaN();
  shelf.ratio = -std::numeric_limits<double>::infinity();
  const std::string text = ToJson(shelf);
  EXPECT_NE(text.find(R"("mid":null)"), std::string::npos) << text;
  Shelf read;
  ASSERT_TRUE(FromJson(text, read));
  EXPECT_EQ(read, Shelf{});
}

TEST(JsonRecord, FuzzEntryTakesSeedsAndDamagedBytes) {
  std::vector<std::string> inputs = MalformedInputs();
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(BK_FIXTURES) /
                                                               "io/json_records")) {
    inputs.push_back(test::ReadFile(entry.path()));
  }
  // Without this, an empty fixture folder would go unnoticed, because the malformed inputs alone
  // would still run.
  ASSERT_GT(inputs.size(), MalformedInputs().size()) << "seed fixtures missing";
  // The log lines are dropped, and nothing is compared: the inputs only have to get through the
  // entry without a crash.
  StderrLinesOf([&] {
    for (const std::string& input : inputs) {
      FuzzJsonRecordInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
  });
}

}  // namespace
}  // namespace engine
