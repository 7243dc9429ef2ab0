// Helpers for the sound tests: WAV files made on the spot, in a folder removed afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/engine/io/io_test_support.h"

namespace engine::test {

inline void AppendLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::string Chunk(std::string_view id, std::string_view body) {
  std::string out(id);
  AppendLe(out, static_cast<std::uint32_t>(body.size()), 4);
  out += body;
  if (body.size() % 2) out += '\0';
  return out;
}

inline std::string FormatChunk(int rate, int channels) {
  std::string fmt;
  AppendLe(fmt, 1, 2);  // PCM
  AppendLe(fmt, static_cast<std::uint32_t>(channels), 2);
  AppendLe(fmt, static_cast<std::uint32_t>(rate), 4);
  AppendLe(fmt, static_cast<std::uint32_t>(rate * channels * 2), 4);  // byte rate
  AppendLe(fmt, static_cast<std::uint32_t>(channels * 2), 2);         // block align
  AppendLe(fmt, 16, 2);                                               // bits per sample
  return Chunk("fmt ", fmt);
}

inline std::string Riff(std::string_view chunks) {
  std::string out = "RIFF";
  AppendLe(out, static_cast<std::uint32_t>(4 + chunks.size()), 4);
  out += "WAVE";
  out += chunks;
  return out;
}

// A 16-bit PCM WAV of `frames` frames of a quiet square wave.
inline std::string WavBytes(int rate, int channels, int frames) {
  std::string samples;
  for (int f = 0; f < frames; ++f) {
    const std::uint32_t value = (f / 32) % 2 ? 0x0800 : 0xF800;
    for (int c = 0; c < channels; ++c)
      AppendLe(samples, value, 2);
  }
  return Riff(FormatChunk(rate, channels) + Chunk("data", samples));
}

// Writes `bytes` to `name` (subfolders made as needed) inside `folder`; returns the file's path.
inline std::string WriteSound(const TempFolder& folder, std::string_view name,
                              std::string_view bytes) {
  const auto file = folder / name;
  std::filesystem::create_directories(file.parent_path());
  WriteFile(file, bytes);
  return file.string();
}

}  // namespace engine::test
