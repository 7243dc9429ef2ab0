/*
 * Turns JSON fields into typed values with readable errors, and keeps the table of component
 * factories. The typed reads go through Take, which notes the name in read_, then check the value
 * and either set the output or call WrongType. Errors pile up in errors_ instead of stopping the
 * read, so one load can report several mistakes. ReportUnreadFields compares the object's keys
 * with read_, so it has to run after the factory has finished reading. ComponentRegistry is
 * separate from this: a map that Register fills and Find looks up.
 */
#include "engine/io/component_registry.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>

#include "engine/io/utf8.h"

namespace engine {
namespace {

// A short rendering of a bad value for an error line. Arrays and objects are only described:
// dumping them would recurse as deep as the data goes.
std::string Shown(const nlohmann::json& value) {
  if (value.is_array()) return "an array of " + std::to_string(value.size());
  if (value.is_object()) return "an object";
  // The replace handler matters: with the default one, dump throws on invalid UTF-8, and reporting
  // a bad value would itself fail.
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  constexpr std::size_t kMax = 40;
  if (text.size() > kMax) text = text.substr(0, kMax) + "...";
  return ToValidUtf8(text);  // the cut may split a character
}

// Accepts integers as well as fractions, and writes out only on success. The callers rely on that
// to leave their own output alone when a value is bad.
bool ToFloat(const nlohmann::json& value, float& out) {
  if (!value.is_number()) return false;
  const double d = value.get<double>();
  // Narrowing an out-of-range double is undefined behaviour.
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    return false;
  out = static_cast<float>(d);
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHexColor(const std::string& text, Color& out) {
  // The length check leaves 6 or 8 digits after the '#', so the loop below reads whole pairs and
  // stays inside both text and channels.
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  float channels[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    const int hi = HexDigit(text[1 + i * 2]);
    const int lo = HexDigit(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return false;
    // In "#ff8000" the pair "80" is 8 * 16 + 0 = 128, giving about 0.502; "ff" gives exactly 1.
    // Without a fourth pair the alpha of 1 set above stays.
    channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

}  // namespace

FieldReader::FieldReader(const nlohmann::json& fields, std::string where)
    : fields_(fields), where_(std::move(where)) {
  // Recorded once here; Take then treats each field as absent, so a wrong container does not set
  // off an error for every field.
  if (!fields_.is_object()) Error(std::string("expected an object, got ") + fields_.type_name());
}

const nlohmann::json* FieldReader::Take(std::string_view name) {
  if (!fields_.is_object()) return nullptr;
  const auto it = fields_.find(name);
  if (it == fields_.end()) return nullptr;
  // Marked before the caller checks the type, so a field with a bad value is reported as that and
  // not as unknown too. Reading it again changes nothing, as read_ is a set.
  read_.emplace(name);
  return &*it;
}

void FieldReader::Error(std::string message) {
  errors_.push_back(where_.empty() ? std::move(message) : where_ + ": " + message);
}

void FieldReader::WrongType(std::string_view name, std::string_view expected,
                            const nlohmann::json& got) {
  Error("field '" + std::string(name) + "': expected " + std::string(expected) + ", got " +
        Shown(got));
}

void FieldReader::ReportUnreadFields() {
  if (!fields_.is_object()) return;
  for (const auto& [key, value] : fields_.items()) {
    if (!read_.contains(key)) Error("unknown field '" + ToValidUtf8(key) + "'");
  }
}

const nlohmann::json* FieldReader::Raw(std::string_view name) {
  return Take(name);
}

bool FieldReader::Read(std::string_view name, bool& out) {
  const nlohmann::json* value = Take(name);
  if (!value) return false;
  if (!value->is_boolean()) {
    WrongType(name, "true or false", *value);
    return false;
  }
  out = value->get<bool>();
  return true;
}

bool FieldReader::Read(std::string_view name, int& out) {
  const nlohmann::json* value = Take(name);
  if (!value) return false;
  // Unsigned values are tested as unsigned first: 18446744073709551615 taken as int64 would become
  // -1 and seem to fit. Once the range is known, the int64 read below cannot change the value.
  const bool fits =
      value->is_number_unsigned()
          ? std::in_range<int>(value->get<std::uint64_t>())
          : value->is_number_integer() && std::in_range<int>(value->get<std::int64_t>());
  if (!fits) {
    WrongType(name, "an integer", *value);
    return false;
  }
  out = static_cast<int>(value->get<std::int64_t>());
  return true;
}

bool FieldReader::Read(std::string_view name, float& out) {
  const nlohmann::json* value = Take(name);
  if (!value) return false;
  if (!ToFloat(*value, out)) {
    WrongType(name, "a number", *value);
    return false;
  }
  return true;
}

bool FieldReader::Read(std::string_view name, std::string& out) {
  const nlohmann::json* value = Take(name);
  if (!value) return false;
  if (!value->is_string()) {
    WrongType(name, "a string", *value);
    return false;
  }
  out = value->get_ref<const std::string&>();
  return true;
}

// The caller's array must have room for max floats. It may be partly overwritten when a later
// element is bad, which is why the callers pass a local array and copy to their output after
// success.
bool FieldReader::ReadNumbers(std::string_view name, std::size_t min, std::size_t max,
                              std::string_view shape, float* values, std::size_t& count) {
  const nlohmann::json* value = Take(name);
  if (!value) return false;
  // The size test comes first and good guards the loop, so values is not written past max.
  bool good = value->is_array() && value->size() >= min && value->size() <= max;
  for (std::size_t i = 0; good && i < value->size(); ++i)
    good = ToFloat((*value)[i], values[i]);
  if (!good) {
    WrongType(name, shape, *value);
    return false;
  }
  count = value->size();
  return true;
}

bool FieldReader::Read(std::string_view name, Vec2& out) {
  float v[2];
  std::size_t n = 0;
  if (!ReadNumbers(name, 2, 2, "[x, y]", v, n)) return false;
  out = {v[0], v[1]};
  return true;
}

bool FieldReader::Read(std::string_view name, Vec3& out) {
  float v[3];
  std::size_t n = 0;
  if (!ReadNumbers(name, 2, 3, "[x, y, z] or [x, y]", v, n)) return false;
  // With [2, 3] and an out.z of 1 the result is (2, 3, 1); v[2] is not set in that case and must
  // not be read.
  out = {v[0], v[1], n == 3 ? v[2] : out.z};
  return true;
}

bool FieldReader::Read(std::string_view name, Rect& out) {
  float v[4];
  std::size_t n = 0;
  if (!ReadNumbers(name, 4, 4, "[x, y, w, h]", v, n)) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

bool FieldReader::Read(std::string_view name, Color& out) {
  const nlohmann::json* value = Take(name);
  if (!value) return false;
  constexpr std::string_view kShape = "\"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] in 0..1";
  if (value->is_string()) {
    if (ParseHexColor(value->get_ref<const std::string&>(), out)) return true;
    WrongType(name, kShape, *value);
    return false;
  }
  // Alpha is preset for three-element arrays. Colours go through a local array so that a bad
  // channel, such as 1.5 in third place, leaves out as it was.
  float v[4] = {0, 0, 0, 1};
  bool good = value->is_array() && (value->size() == 3 || value->size() == 4);
  for (std::size_t i = 0; good && i < value->size(); ++i)
    good = ToFloat((*value)[i], v[i]) && v[i] >= 0 && v[i] <= 1;
  if (!good) {
    WrongType(name, kShape, *value);
    return false;
  }
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

bool FieldReader::Read(std::string_view name, std::vector<std::string>& out) {
  const nlohmann::json* value = Take(name);
  if (!value) return false;
  bool good = value->is_array();
  // Checks the whole array before copying, because get<std::string>() throws on an element of
  // another type. An empty array is valid and empties out.
  for (std::size_t i = 0; good && i < value->size(); ++i)
    good = (*value)[i].is_string();
  if (!good) {
    WrongType(name, "an array of strings", *value);
    return false;
  }
  std::vector<std::string> items;
  items.reserve(value->size());
  for (const auto& item : *value)
    items.push_back(item.get<std::string>());
  out = std::move(items);
  return true;
}

bool FieldReader::Read(std::string_view name, std::vector<float>& out) {
  const nlohmann::json* value = Take(name);
  if (!value) return false;
  // Stays empty for a value that is not an array, which good then rejects; the elements are
  // converted here so that out is replaced in one step.
  std::vector<float> items(value->is_array() ? value->size() : 0);
  bool good = value->is_array();
  for (std::size_t i = 0; good && i < items.size(); ++i)
    good = ToFloat((*value)[i], items[i]);
  if (!good) {
    WrongType(name, "an array of numbers", *value);
    return false;
  }
  out = std::move(items);
  return true;
}

void ComponentRegistry::Register(std::string typeName, Factory factory) {
  if (!factory) {
    std::fprintf(stderr, "loader: empty factory for component type '%s' ignored\n",
                 typeName.c_str());
    return;
  }
  // The factory is passed as a copy because it is still needed below when the name is taken. The
  // message prints the map's key, since typeName has been handed over.
  auto [it, inserted] = factories_.try_emplace(std::move(typeName), factory);
  if (!inserted) {
    std::fprintf(stderr, "loader: component type '%s' registered twice; the later one wins\n",
                 it->first.c_str());
    it->second = std::move(factory);
  }
}

const ComponentRegistry::Factory* ComponentRegistry::Find(std::string_view typeName) const {
  // The map's std::less<> compares a string_view with the keys directly, without building a
  // string. The result points at the map's own entry.
  const auto it = factories_.find(typeName);
  return it == factories_.end() ? nullptr : &it->second;
}

}  // namespace engine
