// Downloaded pictures decoded with SDL_image: PNG and JPEG only, size checked against the
// file's header before a single pixel is decoded.
#pragma once

#include "engine/gfx/web_image.h"

namespace engine {

class SdlImageDecoder : public ImageDecoder {
 public:
  std::optional<WebImage> Decode(std::string_view bytes, const ImageLimits& limits,
                                 std::string& error) const override;
};

}  // namespace engine
