#include "tests/fuzz/inputs/string_table_input.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/ui/csv_parser.h"

namespace game {

namespace {

// Without quotes there is nothing to look ahead for: plain splitting gives the same rows.
std::vector<CSVParser::Row> PlainSplit(std::string text) {
  // One pass, as the reader does: "_x000_x000D_D_" leaves "_x000D_".
  std::string cleaned;
  for (std::size_t from = 0;;) {
    const std::size_t at = text.find("_x000D_", from);
    cleaned.append(text, from, at == std::string::npos ? std::string::npos : at - from);
    if (at == std::string::npos) break;
    from = at + 7;
  }
  text = std::move(cleaned);
  std::vector<CSVParser::Row> rows;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    CSVParser::Row row;
    std::size_t from = 0;
    while (true) {
      const std::size_t comma = line.find(',', from);
      row.emplace_back(
          line.substr(from, comma == std::string_view::npos ? line.npos : comma - from));
      if (comma == std::string_view::npos) break;
      from = comma + 1;
    }
    if (row.size() >= 2 && !row[0].empty()) rows.push_back(std::move(row));
    start = end + 1;
  }
  return rows;
}

}  // namespace

int FuzzCsvInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto rows = CSVParser::Parser(text);
  if (rows) {
    for (const CSVParser::Row& row : *rows) {
      // The first cell is checked before unquoting: '"x' as a key unquotes to "".
      if (row.size() < 2) std::abort();
    }
  }
  if (text.find('"') == std::string::npos) {
    const std::vector<CSVParser::Row> plain = PlainSplit(text);
    if (plain.empty() ? rows.has_value() : (!rows || *rows != plain)) std::abort();
  }
  return 0;
}

}  // namespace game
