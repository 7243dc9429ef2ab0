// Plain records to and from JSON text.
//
//   struct Can { std::string name; int head = 0; std::vector<int> marks; };
//   BK_RECORD(Can, name, head, marks);   // at namespace scope, after the struct
//
//   std::string text = engine::ToJson(can);        // {"name":"…","head":0,"marks":[]}
//   bool ok = engine::FromJson(text, can, "cans");  // "cans" names the data in log lines
//
// Output is compact with fields in declaration order. Reading is lenient where data can be
// saved: unknown keys are ignored, missing keys and nulls keep the field's default, a field of
// the wrong kind keeps its default and an array element of the wrong kind is dropped (one
// stderr line sums these up). Invalid UTF-8 is replaced with U+FFFD on both sides.
// Field types: bool, integers, floating point, std::string, std::vector of any of these,
// and other records. Integers must be JSON integers within the field's range.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/io/utf8.h"

namespace engine {
namespace record_detail {

template <class T, class M>
struct Field {
  const char* name;
  M T::*member;
};

template <class T, class M>
constexpr Field<T, M> MakeField(const char* name, M T::*member) {
  return {name, member};
}

// Leads every field tuple so that a record may have no fields and the macro needs no
// trailing-comma tricks.
struct FieldListStart {};

}  // namespace record_detail

// A type declared with BK_RECORD (found by argument-dependent lookup in its namespace).
template <class T>
concept JsonRecord = requires(const T* p) {
  BkRecordFields(p);
};

namespace record_detail {

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

// Where decoding is in the document and what it had to default, for the summary line.
struct DecodeContext {
  std::string path;
  int mismatches = 0;
  std::string first_mismatch;

  void Mismatch() {
    if (mismatches++ == 0) first_mismatch = path.empty() ? "(top)" : path;
  }
};

// Parses `text` (UTF-8 repaired first); on failure logs one line and returns nullopt.
std::optional<nlohmann::json> ParseDocument(std::string_view text, std::string_view what);
void ReportWrongKind(std::string_view what, std::string_view expected, const nlohmann::json& got);
void ReportMismatches(std::string_view what, const DecodeContext& context);
std::string Dump(const nlohmann::ordered_json& value);

template <class T>
constexpr bool kAlwaysFalse = false;

template <class T>
nlohmann::ordered_json Encode(const T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T>) {
    return value;  // non-finite floats come out as null, which reads back as the default
  } else if constexpr (std::is_same_v<T, std::string>) {
    return ToValidUtf8(value);
  } else if constexpr (IsVector<T>::value) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& element : value) {
      array.push_back(Encode<typename T::value_type>(element));
    }
    return array;
  } else if constexpr (JsonRecord<T>) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    std::apply(
        [&](FieldListStart, const auto&... fields) {
          ((object[fields.name] = Encode(value.*(fields.member))), ...);
        },
        BkRecordFields(static_cast<const T*>(nullptr)));
    return object;
  } else {
    static_assert(kAlwaysFalse<T>, "not a JSON record field type");
  }
}

template <class T>
constexpr const char* KindName() {
  if constexpr (std::is_same_v<T, bool>) return "a boolean";
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) return "an integer";
  if constexpr (std::is_floating_point_v<T>) return "a number";
  if constexpr (std::is_same_v<T, std::string>) return "a string";
  if constexpr (IsVector<T>::value) return "an array";
  if constexpr (JsonRecord<T>) return "an object";
  return "?";
}

template <class T>
bool KindMatches(const nlohmann::json& j) {
  if constexpr (std::is_same_v<T, bool>) return j.is_boolean();
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    return j.is_number_integer();  // unsigned JSON numbers count as integers too
  }
  if constexpr (std::is_floating_point_v<T>) return j.is_number();
  if constexpr (std::is_same_v<T, std::string>) return j.is_string();
  if constexpr (IsVector<T>::value) return j.is_array();
  if constexpr (JsonRecord<T>) return j.is_object();
  return false;
}

// Fills `out` from `j`. Returns false (counting a mismatch, `out` untouched) when `j` has the
// wrong kind or does not fit; true with `out` untouched for null.
template <class T>
bool Decode(const nlohmann::json& j, T& out, DecodeContext& context) {
  if (j.is_null()) return true;
  if (!KindMatches<T>(j)) {
    context.Mismatch();
    return false;
  }
  if constexpr (std::is_same_v<T, bool>) {
    out = j.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    const bool fits = j.is_number_unsigned() ? std::in_range<T>(j.get<std::uint64_t>())
                                             : std::in_range<T>(j.get<std::int64_t>());
    if (!fits) {
      context.Mismatch();
      return false;
    }
    out = j.is_number_unsigned() ? static_cast<T>(j.get<std::uint64_t>())
                                 : static_cast<T>(j.get<std::int64_t>());
  } else if constexpr (std::is_floating_point_v<T>) {
    const double d = j.get<double>();
    // Narrowing an out-of-range double is undefined; overflowing text reads as infinity.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
      context.Mismatch();
      return false;
    }
    out = static_cast<T>(d);
  } else if constexpr (std::is_same_v<T, std::string>) {
    out = j.get_ref<const std::string&>();
  } else if constexpr (IsVector<T>::value) {
    T elements;
    const std::size_t path_size = context.path.size();
    std::size_t index = 0;
    for (const nlohmann::json& item : j) {
      context.path += '[';
      context.path += std::to_string(index++);
      context.path += ']';
      typename T::value_type element{};
      if (Decode(item, element, context)) elements.push_back(std::move(element));
      context.path.resize(path_size);
    }
    out = std::move(elements);
  } else if constexpr (JsonRecord<T>) {
    const std::size_t path_size = context.path.size();
    std::apply(
        [&](FieldListStart, const auto&... fields) {
          const auto one = [&](const auto& field) {
            const auto it = j.find(field.name);
            if (it == j.end()) return;
            if (!context.path.empty()) context.path += '.';
            context.path += field.name;
            Decode(*it, out.*(field.member), context);
            context.path.resize(path_size);
          };
          (one(fields), ...);
        },
        BkRecordFields(static_cast<const T*>(nullptr)));
  }
  return true;
}

}  // namespace record_detail

// Compact JSON text of `value` (a record, or a vector or plain value of supported types).
// Never throws: invalid UTF-8 is replaced, non-finite floats are written as null.
template <class T>
std::string ToJson(const T& value) {
  return record_detail::Dump(record_detail::Encode(value));
}

// Fills `out` from an already parsed value with the lenient rules above. False, with one
// stderr line naming `what` and `out` reset to T{}, when `value` is not of T's kind.
template <class T>
bool FromJsonValue(const nlohmann::json& value, T& out, std::string_view what = "record") {
  record_detail::DecodeContext context;
  T fresh{};
  if (!record_detail::KindMatches<T>(value)) {
    record_detail::ReportWrongKind(what, record_detail::KindName<T>(), value);
    out = T{};
    return false;
  }
  record_detail::Decode(value, fresh, context);
  if (context.mismatches > 0) record_detail::ReportMismatches(what, context);
  out = std::move(fresh);
  return true;
}

// Parses `text` into `out`. False, with one stderr line naming `what` and `out` reset to T{},
// when the text is not JSON or not of T's kind; any bytes are safe to pass.
template <class T>
bool FromJson(std::string_view text, T& out, std::string_view what = "record") {
  std::optional<nlohmann::json> document = record_detail::ParseDocument(text, what);
  if (!document) {
    out = T{};
    return false;
  }
  return FromJsonValue(*document, out, what);
}

}  // namespace engine

// Declares the fields of a record type, in the order they are written. Use at namespace scope
// in the type's namespace, after its definition, with a semicolon after it.
#define BK_RECORD(Type, ...)                                                              \
  inline auto BkRecordFields(const Type*) {                                               \
    return ::std::make_tuple(                                                             \
        ::engine::record_detail::FieldListStart {} BK_RECORD_FIELDS_(Type, __VA_ARGS__)); \
  }                                                                                       \
  static_assert(true)

// Repeats a step once per field (up to 64 fields) by re-scanning the expansion.
#define BK_RECORD_PARENS_ ()
#define BK_RECORD_EXPAND_(...) \
  BK_RECORD_EXPAND3_(BK_RECORD_EXPAND3_(BK_RECORD_EXPAND3_(BK_RECORD_EXPAND3_(__VA_ARGS__))))
#define BK_RECORD_EXPAND3_(...) \
  BK_RECORD_EXPAND2_(BK_RECORD_EXPAND2_(BK_RECORD_EXPAND2_(BK_RECORD_EXPAND2_(__VA_ARGS__))))
#define BK_RECORD_EXPAND2_(...) \
  BK_RECORD_EXPAND1_(BK_RECORD_EXPAND1_(BK_RECORD_EXPAND1_(BK_RECORD_EXPAND1_(__VA_ARGS__))))
#define BK_RECORD_EXPAND1_(...) __VA_ARGS__
#define BK_RECORD_FIELDS_(Type, ...) \
  __VA_OPT__(BK_RECORD_EXPAND_(BK_RECORD_FIELD_STEP_(Type, __VA_ARGS__)))
#define BK_RECORD_FIELD_STEP_(Type, field, ...)              \
  , ::engine::record_detail::MakeField(#field, &Type::field) \
        __VA_OPT__(BK_RECORD_FIELD_AGAIN_ BK_RECORD_PARENS_(Type, __VA_ARGS__))
#define BK_RECORD_FIELD_AGAIN_() BK_RECORD_FIELD_STEP_
