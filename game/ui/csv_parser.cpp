/*
 * Turns the text of a table into rows of cells. Parser strips the escaped carriage returns, then
 * runs the same quote-aware splitter twice, first over the whole text for records and then over
 * each record for cells, and unquotes the cells of the records it keeps. parseCSV only adds
 * fetching the text, and an empty text counts as a missing one.
 */
#include "game/ui/csv_parser.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/io/resources.h"

namespace game {

namespace {

constexpr std::string_view kEscapedCarriageReturn = "_x000D_";

std::string WithoutEscapedCarriageReturns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(kEscapedCarriageReturn, from);
    out.append(
        text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return out;
    from = at + kEscapedCarriageReturn.size();
  }
}

// Splits `text` at each `separator` that has an even number of quotes after it. Counting the
// quotes once up front turns that look-ahead into a running parity, so the scan is linear.
template <class OnPiece>
void SplitOutsideQuotes(std::string_view text, char separator, bool dropCarriageReturn,
                        OnPiece&& onPiece) {
  // For a,"b,c" the count starts at 2. The first comma still has 2 quotes after it and splits; the
  // second has 1 and stays in its cell.
  std::size_t quotesAfter = static_cast<std::size_t>(std::count(text.begin(), text.end(), '"'));
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      --quotesAfter;
      continue;
    }
    if (c != separator || quotesAfter % 2 != 0) continue;
    std::size_t end = i;
    // The end > start test keeps the look back inside the current piece.
    if (dropCarriageReturn && end > start && text[end - 1] == '\r') --end;
    onPiece(text.substr(start, end - start));
    start = i + 1;
  }
  // No separator follows the last piece, so it is passed on here. A text ending in a line break
  // gives an empty last record, which Parser drops.
  onPiece(text.substr(start));
}

std::string Unquoted(std::string_view cell) {
  std::string out;
  out.reserve(cell.size());
  // Needs a cell of at least two characters, which Parser checks before calling.
  const std::string_view inner = cell.substr(1, cell.size() - 2);
  for (std::size_t i = 0; i < inner.size(); ++i) {
    out.push_back(inner[i]);
    // Steps over the second quote of a pair, so the inner text a""b comes out as a"b.
    if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
  }
  return out;
}

}  // namespace

std::optional<std::vector<CSVParser::Row>> CSVParser::parseCSV(const std::string& filename) {
  const engine::Engine* engine = engine::Engine::TryCurrent();
  engine::Resources* resources = engine ? engine->Service<engine::Resources>() : nullptr;
  if (!resources) return std::nullopt;
  const std::string& text = resources->Text(filename);
  if (text.empty()) return std::nullopt;
  return Parser(text);
}

std::optional<std::vector<CSVParser::Row>> CSVParser::Parser(std::string_view text) {
  const std::string cleaned = WithoutEscapedCarriageReturns(text);
  std::vector<Row> rows;
  // The splitter cannot be stopped early, so once this is set the callback ignores the remaining
  // records.
  bool failed = false;
  SplitOutsideQuotes(cleaned, '\n', true, [&](std::string_view record) {
    if (failed) return;
    Row cells;
    SplitOutsideQuotes(record, ',', false,
                       [&](std::string_view cell) { cells.emplace_back(cell); });
    // Runs before unquoting: a first cell written as two quotes is not empty yet, so its record is
    // kept.
    if (cells.size() < 2 || cells.front().empty()) return;
    for (std::string& cell : cells) {
      if (cell.empty() || cell.front() != '"') continue;
      if (cell.size() < 2) {
        failed = true;
        return;
      }
      cell = Unquoted(cell);
    }
    rows.push_back(std::move(cells));
  });
  if (failed || rows.empty()) return std::nullopt;
  return rows;
}

}  // namespace game
