#include "engine/gfx/web_image.h"

#include <cstddef>

namespace engine {

namespace {

unsigned Byte(std::string_view b, std::size_t i) {
  return static_cast<unsigned char>(b[i]);
}

std::uint32_t BigEndian32(std::string_view b, std::size_t i) {
  return (Byte(b, i) << 24) | (Byte(b, i + 1) << 16) | (Byte(b, i + 2) << 8) | Byte(b, i + 3);
}

unsigned BigEndian16(std::string_view b, std::size_t i) {
  return (Byte(b, i) << 8) | Byte(b, i + 1);
}

std::optional<std::pair<int, int>> PngSize(std::string_view b) {
  // Signature, then the IHDR chunk: length, "IHDR", width, height.
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
  const std::uint32_t w = BigEndian32(b, 16);
  const std::uint32_t h = BigEndian32(b, 20);
  if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
  return std::pair<int, int>(static_cast<int>(w), static_cast<int>(h));
}

bool IsStartOfFrame(unsigned marker) {
  // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<std::pair<int, int>> JpegSize(std::string_view b) {
  std::size_t i = 2;  // after SOI
  while (i + 4 <= b.size()) {
    if (Byte(b, i) != 0xFF) return std::nullopt;
    const unsigned marker = Byte(b, i + 1);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      i += 2;  // markers without a length
      continue;
    }
    const unsigned length = BigEndian16(b, i + 2);
    if (length < 2) return std::nullopt;
    if (IsStartOfFrame(marker)) {
      if (i + 9 > b.size()) return std::nullopt;
      const int h = static_cast<int>(BigEndian16(b, i + 5));
      const int w = static_cast<int>(BigEndian16(b, i + 7));
      if (w == 0 || h == 0) return std::nullopt;
      return std::pair<int, int>(w, h);
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // scan data before any frame
    i += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::pair<int, int>> PeekImageSize(std::string_view bytes) {
  static constexpr std::string_view kPng = "\x89PNG\r\n\x1a\n";
  if (bytes.substr(0, kPng.size()) == kPng) return PngSize(bytes);
  if (bytes.size() >= 3 && Byte(bytes, 0) == 0xFF && Byte(bytes, 1) == 0xD8 &&
      Byte(bytes, 2) == 0xFF)
    return JpegSize(bytes);
  return std::nullopt;
}

}  // namespace engine
