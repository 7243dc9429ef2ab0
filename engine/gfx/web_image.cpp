/*
 * Reads a picture's size from its leading bytes and scales decoded pixels down to a display box.
 * On the header side, CheckImageHeader asks PeekImageSize, which tells PNG from JPEG by the first
 * bytes and hands over to PngSize or JpegSize, then holds the result against the limits. On the
 * pixel side, ShrinkToFit takes its target size from FitWithin and averages blocks of source
 * pixels into a new image. The two sides share no state.
 */
#include "engine/gfx/web_image.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {

namespace {

unsigned Byte(std::string_view b, std::size_t i) {
  // Going through unsigned char keeps bytes from 0x80 up positive where char is signed; 0xFF would
  // otherwise become -1 and spoil the shifts and marker tests.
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
  // The signature takes 8 bytes, the length 4 and the type 4, so the width starts at 16 and the
  // height ends at 24, the size checked above.
  const std::uint32_t w = BigEndian32(b, 16);
  const std::uint32_t h = BigEndian32(b, 20);
  // The upper bound is the largest int, so the casts below cannot turn a huge size negative.
  if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
  return std::pair<int, int>(static_cast<int>(w), static_cast<int>(h));
}

bool IsStartOfFrame(unsigned marker) {
  // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks from marker to marker until a frame header gives the size. Each pass returns or moves i
// forward, so the loop ends on damaged input too.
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
    // The length counts its own two bytes but not the marker: a segment at 2 with length 16 ends
    // at 20, where the next marker must be.
    const unsigned length = BigEndian16(b, i + 2);
    if (length < 2) return std::nullopt;
    if (IsStartOfFrame(marker)) {
      // Nine bytes reach the end of the width: marker 2, length 2, precision 1, height 2, width 2.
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

std::pair<int, int> FitWithin(int width, int height, ImageFit fit) {
  double scale = 1;
  // The smaller ratio wins so that both sides fit: 2048x1024 into 480x270 gives 0.234 and 0.264,
  // hence 480x240.
  if (fit.width > 0 && width > fit.width) scale = std::min(scale, double(fit.width) / width);
  if (fit.height > 0 && height > fit.height) scale = std::min(scale, double(fit.height) / height);
  if (scale >= 1) return {width, height};
  const auto side = [scale](int n) {
    // A 2000x4 strip fitted to width 100 scales by 0.05; its height rounds from 0.2 to 0 and is
    // raised to 1.
    return std::max(1, static_cast<int>(std::lround(n * scale)));
  };
  return {side(width), side(height)};
}

WebImage ShrinkToFit(WebImage image, ImageFit fit) {
  const auto [dw, dh] = FitWithin(image.width, image.height, fit);
  if (image.empty() || (dw == image.width && dh == image.height)) return image;
  const std::size_t sw = static_cast<std::size_t>(image.width);
  const std::size_t sh = static_cast<std::size_t>(image.height);
  WebImage out;
  out.width = dw;
  out.height = dh;
  out.rgba.resize(static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh) * 4);
  // Each output pixel averages the block of source pixels it covers; colour is summed
  // premultiplied so that a transparent neighbour does not darken an edge.
  std::vector<std::uint64_t> sums(static_cast<std::size_t>(dw) * 4);
  // Block x runs from columnStart[x] up to, not including, columnStart[x + 1]: 5 columns shrunk to
  // 2 give 0, 2, 5. As dw is at most sw, no block is empty and count below is never zero.
  std::vector<std::size_t> columnStart(static_cast<std::size_t>(dw) + 1);
  for (std::size_t x = 0; x <= static_cast<std::size_t>(dw); ++x)
    columnStart[x] = x * sw / static_cast<std::size_t>(dw);
  for (std::size_t y = 0; y < static_cast<std::size_t>(dh); ++y) {
    const std::size_t y0 = y * sh / static_cast<std::size_t>(dh);
    const std::size_t y1 = (y + 1) * sh / static_cast<std::size_t>(dh);
    std::fill(sums.begin(), sums.end(), 0);
    for (std::size_t sy = y0; sy < y1; ++sy) {
      const std::uint8_t* row = image.rgba.data() + sy * sw * 4;
      for (std::size_t x = 0; x < static_cast<std::size_t>(dw); ++x) {
        std::uint64_t* sum = &sums[x * 4];
        for (std::size_t sx = columnStart[x]; sx < columnStart[x + 1]; ++sx) {
          const std::uint8_t* p = row + sx * 4;
          sum[0] += std::uint64_t{p[0]} * p[3];
          sum[1] += std::uint64_t{p[1]} * p[3];
          sum[2] += std::uint64_t{p[2]} * p[3];
          sum[3] += p[3];
        }
      }
    }
    std::uint8_t* outRow = out.rgba.data() + y * static_cast<std::size_t>(dw) * 4;
    for (std::size_t x = 0; x < static_cast<std::size_t>(dw); ++x) {
      const std::uint64_t* sum = &sums[x * 4];
      const std::uint64_t count = (y1 - y0) * (columnStart[x + 1] - columnStart[x]);
      std::uint8_t* p = outRow + x * 4;
      // A fully transparent block has no weight to divide by.
      if (sum[3] == 0) {
        p[0] = p[1] = p[2] = p[3] = 0;
        continue;
      }
      // Adding half the divisor rounds to nearest. One opaque red pixel and one transparent one
      // give red (65025 + 127) / 255 = 255 and alpha (255 + 1) / 2 = 128.
      for (int c = 0; c < 3; ++c)
        p[c] = static_cast<std::uint8_t>((sum[c] + sum[3] / 2) / sum[3]);
      p[3] = static_cast<std::uint8_t>((sum[3] + count / 2) / count);
    }
  }
  return out;
}

std::optional<std::pair<int, int>> PeekImageSize(std::string_view bytes) {
  static constexpr std::string_view kPng = "\x89PNG\r\n\x1a\n";
  // substr clamps on short input, so too few bytes simply compare unequal.
  if (bytes.substr(0, kPng.size()) == kPng) return PngSize(bytes);
  if (bytes.size() >= 3 && Byte(bytes, 0) == 0xFF && Byte(bytes, 1) == 0xD8 &&
      Byte(bytes, 2) == 0xFF)
    return JpegSize(bytes);
  return std::nullopt;
}

std::string ImageTooLargeError(int width, int height) {
  return "picture of " + std::to_string(width) + "x" + std::to_string(height) +
         " is larger than allowed";
}

std::optional<std::pair<int, int>> CheckImageHeader(std::string_view bytes,
                                                    const ImageLimits& limits, std::string& error) {
  // Servers could send anything the libraries might take; only the two formats pictures come
  // in are decoded, and only once the header says they fit.
  const auto size = PeekImageSize(bytes);
  if (!size) {
    error = "not a PNG or JPEG picture";
    return std::nullopt;
  }
  if (!limits.Allows(size->first, size->second)) {
    error = ImageTooLargeError(size->first, size->second);
    return std::nullopt;
  }
  return size;
}

}  // namespace engine
