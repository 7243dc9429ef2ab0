// The reader for the string table's format: comma-separated cells, double quotes around cells
// that hold commas, quotes or line breaks, a doubled quote for a quote inside one.
//
// A record ends at a line break (LF or CRLF), and a cell at a comma, only where the rest of
// the text (of the record, for a comma) after it holds an even number of double quotes. So a
// stray quote changes where everything before it splits, exactly as spreadsheet exports of
// this table have always been read. The scan is linear: long tables cost no more per byte
// than short ones and never recurse.
//
// Main thread only (parseCSV reads through the engine's Resources).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class CSVParser {
 public:
  using Row = std::vector<std::string>;

  // The rows of the text resource at `filename` ("Data/local"), or nullopt when there is no
  // such resource or nothing in it survives Parser.
  static std::optional<std::vector<Row>> parseCSV(const std::string& filename);

  // The rows of `text`: "_x000D_" removed, split into records and cells as above, records
  // with fewer than two cells or an empty first cell dropped, quoted cells unquoted. nullopt
  // when no row survives, or when a kept cell is a lone double quote (it cannot be unquoted).
  static std::optional<std::vector<Row>> Parser(std::string_view text);
};

}  // namespace game
