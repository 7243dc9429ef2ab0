// Pictures that arrive over the network: decoded pixels, the limits a download must stay within,
// and the decoder interface the backend implements (only the backend talks to the image
// library).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// RGBA, 8 bits a channel, rows top to bottom without padding.
struct WebImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  bool empty() const { return width <= 0 || height <= 0; }
};

// A downloaded picture larger than this is a failed download: a 20000x20000 one would need
// 1.6 GB of pixels. Checked against the file's header before any pixel is decoded.
struct ImageLimits {
  int maxWidth = 2048;
  int maxHeight = 2048;
  long long maxPixels = 2048LL * 2048;

  bool Allows(int width, int height) const {
    return width > 0 && height > 0 && width <= maxWidth && height <= maxHeight &&
           static_cast<long long>(width) * height <= maxPixels;
  }
};

// The box a picture is shown in: a decoded picture is made no larger than this, keeping its
// proportions, so a 2048x2048 download for a 480x270 slot costs the slot's pixels, not 16 MB.
// 0 leaves that side unbounded.
struct ImageFit {
  int width = 0;
  int height = 0;
};

// The size of a width x height picture shrunk to fit inside `fit` with its proportions kept;
// never enlarged, never below one pixel a side.
std::pair<int, int> FitWithin(int width, int height, ImageFit fit);

// `image` scaled down to FitWithin's size by averaging the pixels each output pixel covers
// (weighted by alpha, so transparent pixels lend no colour); returned as it is when it fits.
WebImage ShrinkToFit(WebImage image, ImageFit fit);

// The size a PNG or JPEG file declares in its header, without decoding it; nullopt for any
// other format and for headers that are cut short or make no sense.
std::optional<std::pair<int, int>> PeekImageSize(std::string_view bytes);
// The line a decoder gives for a picture past its limits ("picture of WxH is larger than
// allowed").
std::string ImageTooLargeError(int width, int height);
// What every decoder checks before it decodes a pixel: the size the header of `bytes` declares
// when it is a PNG or JPEG within `limits`; otherwise nullopt with `error` saying which.
std::optional<std::pair<int, int>> CheckImageHeader(std::string_view bytes,
                                                    const ImageLimits& limits, std::string& error);

class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  // Decodes a PNG or JPEG held in `bytes`, no larger than `fit`. nullopt, with `error` set to
  // one short phrase, for other formats, damaged data and pictures beyond `limits` (checked
  // against the header before any pixel is decoded). Runs on the client's decoding thread,
  // several calls never at once; it must print nothing and touch nothing shared.
  virtual std::optional<WebImage> Decode(std::string_view bytes, const ImageLimits& limits,
                                         ImageFit fit, std::string& error) const = 0;
};

}  // namespace engine
