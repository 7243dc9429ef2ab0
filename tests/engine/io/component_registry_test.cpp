/*
 * Checks how component fields are read from JSON and how component factories are registered by
 * name. Each row of a table pairs a small JSON object with a callable that reads field "f" and
 * turns the outcome into text, so one test body can compare values of many types. That body reads
 * first, then asks for unread fields, and then looks at the errors gathered in the reader. The
 * remaining tests cover a document that is not an object and a name registered twice.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/component_registry.h"
#include "tests/engine/io/io_test_support.h"

namespace engine {
namespace {

enum class Align { Left, Right };

// %g drops trailing zeros, so 2.0f shows as "2" and 0.5f as "0.5", which keeps the expected texts
// in the table short.
std::string Show(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}
std::string Show(Vec2 v) {
  return Show(v.x) + " " + Show(v.y);
}
std::string Show(Vec3 v) {
  return Show(v.x) + " " + Show(v.y) + " " + Show(v.z);
}
std::string Show(Color c) {
  return Show(c.r) + " " + Show(c.g) + " " + Show(c.b) + " " + Show(c.a);
}
std::string Show(Rect r) {
  return Show(r.x) + " " + Show(r.y) + " " + Show(r.w) + " " + Show(r.h);
}
// Brackets around each element keep the boundaries visible: an empty list shows as nothing, while
// a list holding one empty string shows as "<>".
std::string Show(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v)
    out.append("<").append(s).append(">");
  return out;
}
std::string Show(const std::vector<float>& v) {
  std::string out;
  for (float f : v)
    out.append("<").append(Show(f)).append(">");
  return out;
}

// Reads field "f" into a value with a known starting point and shows the result.
template <class T>
std::function<std::string(FieldReader&)> ReadAs(T start) {
  // The start value is captured by copy and copied again on each call, so a read never changes
  // what a later call begins with.
  return [start](FieldReader& reader) {
    T value = start;
    // A failed read must leave the value alone. The start value is therefore shown in either case,
    // and "read " marks success.
    std::string shown = reader.Read("f", value) ? "read " : "";
    // bool and int need their own branches because both convert to float: true would show as "1",
    // and a large int would lose digits under %g.
    if constexpr (std::is_same_v<T, bool>) {
      shown.append(value ? "true" : "false");
    } else if constexpr (std::is_same_v<T, int>) {
      shown.append(std::to_string(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
      shown.append(value);
    } else {
      shown.append(Show(value));
    }
    return shown;
  };
}

// One row of the table. The name also becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct FieldCase {
  const char* name;
  const char* json;
  std::function<std::string(FieldReader&)> read;
  std::string shown;  // what was read; "read " when Read returned true
  std::string error;  // part of the one error, or empty for none
};

// GoogleTest uses this to print the parameter by name when a test fails.
std::ostream& operator<<(std::ostream& out, const FieldCase& c) {
  return out << c.name;
}

// Rows that fail show only the start value. 3000000000 is above the int maximum of 2147483647 and
// 1e300 is beyond float, so both are refused, not clamped. A Vec3 given two numbers keeps its z,
// and a colour without alpha gets 1. One bad element refuses a whole list, so ["a", 1] leaves <x>.
const FieldCase kFieldCases[] = {
    {"Absent", R"({})", ReadAs(7), "7", ""},
    {"Bool", R"({"f": true})", ReadAs(false), "read true", ""},
    {"BoolFromNumber", R"({"f": 1})", ReadAs(false), "false", "expected true or false, got 1"},
    {"Null", R"({"f": null})", ReadAs(3), "3", "expected an integer, got null"},
    {"Int", R"({"f": -12})", ReadAs(0), "read -12", ""},
    {"IntFromFraction", R"({"f": 2.5})", ReadAs(0), "0", "expected an integer, got 2.5"},
    {"IntOutOfRange", R"({"f": 3000000000})", ReadAs(0), "0", "expected an integer"},
    {"FloatFromInteger", R"({"f": 2})", ReadAs(0.0f), "read 2", ""},
    {"FloatOutOfRange", R"({"f": 1e300})", ReadAs(0.0f), "0", "expected a number"},
    {"String", R"({"f": "hi"})", ReadAs(std::string("x")), "read hi", ""},
    {"StringFromArray", R"({"f": ["hi"]})", ReadAs(std::string("x")), "x",
     "expected a string, got an array"},
    {"Vec2", R"({"f": [1, 2.5]})", ReadAs(Vec2{}), "read 1 2.5", ""},
    {"Vec2ThreeNumbers", R"({"f": [1, 2, 3]})", ReadAs(Vec2{}), "0 0", "expected [x, y]"},
    {"Vec3TwoNumbersKeepsZ", R"({"f": [4, 5]})", ReadAs(Vec3{1, 1, 1}), "read 4 5 1", ""},
    {"Vec3", R"({"f": [4, 5, 6]})", ReadAs(Vec3{}), "read 4 5 6", ""},
    {"Vec3WithString", R"({"f": [4, "5", 6]})", ReadAs(Vec3{}), "0 0 0",
     "expected [x, y, z] or [x, y], got an array"},
    {"ColorHex", R"({"f": "#FF0000"})", ReadAs(Color{}), "read 1 0 0 1", ""},
    {"ColorHexAlpha", R"({"f": "#00ff0000"})", ReadAs(Color{}), "read 0 1 0 0", ""},
    {"ColorHexShort", R"({"f": "#fff"})", ReadAs(Color{}), "1 1 1 1", "expected \"#rrggbb\""},
    {"ColorHexNotHex", R"({"f": "#gg0000"})", ReadAs(Color{}), "1 1 1 1", "got \"#gg0000\""},
    {"ColorArray", R"({"f": [0, 0.5, 1]})", ReadAs(Color{}), "read 0 0.5 1 1", ""},
    {"ColorArrayAlpha", R"({"f": [0, 0.5, 1, 0.25]})", ReadAs(Color{}), "read 0 0.5 1 0.25", ""},
    {"ColorArrayAbove1", R"({"f": [0, 255, 0]})", ReadAs(Color{}), "1 1 1 1", "in 0..1"},
    {"Rect", R"({"f": [1, 2, 3, 4]})", ReadAs(Rect{}), "read 1 2 3 4", ""},
    {"RectShort", R"({"f": [1, 2, 3]})", ReadAs(Rect{}), "0 0 0 0", "expected [x, y, w, h]"},
    {"Strings", R"({"f": ["a", "b"]})", ReadAs(std::vector<std::string>{"x"}), "read <a><b>", ""},
    {"StringsEmpty", R"({"f": []})", ReadAs(std::vector<std::string>{"x"}), "read ", ""},
    {"StringsWithNumber", R"({"f": ["a", 1]})", ReadAs(std::vector<std::string>{"x"}), "<x>",
     "expected an array of strings"},
    {"Floats", R"({"f": [1, 0.5]})", ReadAs(std::vector<float>{}), "read <1><0.5>", ""},
    {"FloatsFromObject", R"({"f": {"a": 1}})", ReadAs(std::vector<float>{}), "",
     "expected an array of numbers, got an object"},
    {"Enum", R"({"f": "right"})",
     [](FieldReader& r) {
       // ReadEnum also needs the table of names, so the enum rows bring their own callable in
       // place of ReadAs.
       Align a = Align::Left;
       const bool read = r.ReadEnum("f", a, {{"left", Align::Left}, {"right", Align::Right}});
       return std::string(read ? "read " : "") + (a == Align::Right ? "right" : "left");
     },
     "read right", ""},
    {"EnumUnknownName", R"({"f": "Right"})",
     [](FieldReader& r) {
       // Names match by exact case: "Right" is not "right", so the value stays Left and the error
       // lists the accepted names in table order.
       Align a = Align::Left;
       r.ReadEnum("f", a, {{"left", Align::Left}, {"right", Align::Right}});
       return std::string(a == Align::Right ? "right" : "left");
     },
     "left", "field 'f': expected one of \"left\", \"right\", got \"Right\""},
    {"RawMarksRead", R"({"f": {"clips": []}})",
     [](FieldReader& r) {
       // Raw hands back the JSON without checking its kind, but it must still count as a read.
       // Otherwise the later report would add an unknown field 'f' to a row that expects no error.
       const nlohmann::json* raw = r.Raw("f");
       return std::string(raw && raw->contains("clips") ? "raw" : "none");
     },
     "raw", ""},
    {"UnreadFieldIsUnknown", R"({"f": 1, "g": 2})", ReadAs(0), "read 1", "unknown field 'g'"},
};

class FieldReading : public testing::TestWithParam<FieldCase> {};

INSTANTIATE_TEST_SUITE_P(Each, FieldReading, testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(FieldReading, ReadsOrRecordsOneErrorWithItsLocation) {
  const FieldCase& c = GetParam();
  const nlohmann::json fields = nlohmann::json::parse(c.json);
  FieldReader reader(fields, "a.json: Root/child: Image");
  EXPECT_EQ(c.read(reader), c.shown);
  // This has to follow the read, since a field counts as unknown only if nothing has asked for it
  // by now. That is how 'g' is reported in the last row.
  reader.ReportUnreadFields();
  if (c.error.empty()) {
    // The message is evaluated only if the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(reader.ok()) << reader.errors().front();
  } else {
    // ASSERT leaves the test here if the count is wrong, before front() is used.
    ASSERT_EQ(reader.errors().size(), 1u);
    const std::string& error = reader.errors().front();
    EXPECT_TRUE(error.starts_with("a.json: Root/child: Image: ")) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// Both the read and the report of unread fields meet the same wrong root, yet the error is
// recorded once.
TEST(FieldReader, NotAnObjectIsOneError) {
  const nlohmann::json fields = nlohmann::json::array({1});
  FieldReader reader(fields, "here");
  int value = 4;
  EXPECT_FALSE(reader.Read("f", value));
  reader.ReportUnreadFields();
  EXPECT_EQ(reader.errors(), (std::vector<std::string>{"here: expected an object, got array"}));
}

// The default count of 0 tells the two factories apart, as the second one sets 99.
struct Counter : Component {
  void ReadFields(FieldReader& reader) { reader.Read("count", count); }
  int count = 0;
};

TEST(ComponentRegistry, RegisteringANameAgainReplacesItAndSaysSo) {
  ComponentRegistry registry;
  registry.Register<Counter>("Counter");
  // A lookup needs the whole name; a prefix of a registered one finds nothing.
  EXPECT_EQ(registry.Find("Count"), nullptr);
  const auto lines = test::StderrLinesOf([&] {
    registry.Register("Counter", [](FieldReader&) {
      auto c = std::make_shared<Counter>();
      c->count = 99;
      return c;
    });
  });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("'Counter' registered twice"), std::string::npos) << lines[0];
  // With no "count" field, the first factory would leave 0, so 99 below can only come from the
  // replacement.
  const nlohmann::json fields = nlohmann::json::object();
  FieldReader reader(fields);
  // Find gives a pointer to the factory, which is called with the reader. The cast then recovers
  // the concrete type from the component it returns.
  const auto made = std::dynamic_pointer_cast<Counter>((*registry.Find("Counter"))(reader));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->count, 99);
}

}  // namespace
}  // namespace engine
