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

// The size a PNG or JPEG file declares in its header, without decoding it; nullopt for any
// other format and for headers that are cut short or make no sense.
std::optional<std::pair<int, int>> PeekImageSize(std::string_view bytes);

class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  // Decodes a PNG or JPEG held in `bytes`. nullopt, with `error` set to one short phrase, for
  // other formats, damaged data and pictures beyond `limits`. Main thread only.
  virtual std::optional<WebImage> Decode(std::string_view bytes, const ImageLimits& limits,
                                         std::string& error) const = 0;
};

}  // namespace engine
