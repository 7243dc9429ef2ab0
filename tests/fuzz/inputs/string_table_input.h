// One fuzz input for the string table reader, shaped for a libFuzzer target:
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
//     return game::FuzzCsvInput(d, n); }
#pragma once

#include <cstddef>
#include <cstdint>

namespace game {

// Parses `size` arbitrary bytes as a string table and aborts when the rows break the reader's
// promises: every row has two cells or more, and a text without double quotes splits exactly
// at its line ends and commas (with an empty first cell dropping the row). Returns 0.
int FuzzCsvInput(const std::uint8_t* data, std::size_t size);

}  // namespace game
