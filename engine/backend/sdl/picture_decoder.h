// Downloaded pictures decoded with libpng and libjpeg: PNG and JPEG only, the size checked
// against the file's header before a single pixel is decoded, and shrunk to the box they are
// shown in (a JPEG already while it is decoded). Both libraries report through us, never on
// stderr themselves; safe to use on any one thread at a time.
#pragma once

#include "engine/gfx/web_image.h"

namespace engine {

class PictureDecoder : public ImageDecoder {
 public:
  std::optional<WebImage> Decode(std::string_view bytes, const ImageLimits& limits, ImageFit fit,
                                 std::string& error) const override;
};

}  // namespace engine
