/*
 * Parses and prints JSON for the record templates and writes their stderr lines. FromJson starts
 * with ParseDocument and stops on nullopt. FromJsonValue then calls ReportWrongKind if the
 * top-level value has the wrong kind, or ReportMismatches once after decoding if anything was
 * counted.
 */
#include "engine/io/json_record.h"

#include <cstdio>

#include "engine/io/file_util.h"

namespace engine::record_detail {

std::optional<nlohmann::json> ParseDocument(std::string_view text, std::string_view what) {
  // The parser throws on invalid UTF-8 inside strings; a damaged byte must not cost the
  // whole document, so it is repaired first.
  const std::string repaired = ToValidUtf8(text);
  try {
    return nlohmann::json::parse(repaired);
  } catch (const nlohmann::json::exception& e) {
    const std::string message = io_detail::OneLineMessage(e.what());
    std::fprintf(stderr, "json: %s: malformed document (%s)\n", Printable(what).c_str(),
                 message.c_str());
    return std::nullopt;
  }
}

void ReportWrongKind(std::string_view what, std::string_view expected, const nlohmann::json& got) {
  // The precision bounds the print, as a string_view need not end in a null byte.
  std::fprintf(stderr, "json: %s: expected %.*s, found %s\n", Printable(what).c_str(),
               static_cast<int>(expected.size()), expected.data(), got.type_name());
}

void ReportMismatches(std::string_view what, const DecodeContext& context) {
  const std::string first = io_detail::OneLineMessage(context.first_mismatch);
  std::fprintf(stderr,
               "json: %s: %d value(s) of the wrong kind or out of range ignored (first at %s)\n",
               Printable(what).c_str(), context.mismatches, first.c_str());
}

// Indent -1 keeps the text on one line; false leaves non-ASCII characters as UTF-8.
std::string Dump(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace engine::record_detail
