// The browser build's picture decoder: SDL_image (its own PNG and JPEG readers) in place of
// libpng and libjpeg, with the same rules: PNG and JPEG only, the size checked against the
// header first, and shrunk to the box the picture is shown in.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/backend/sdl/picture_decoder.h"

namespace engine {

std::optional<WebImage> PictureDecoder::Decode(std::string_view bytes, const ImageLimits& limits,
                                               ImageFit fit, std::string& error) const {
  const auto size = CheckImageHeader(bytes, limits, error);
  if (!size) return std::nullopt;
  SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* decoded = in ? IMG_Load_RW(in, 1) : nullptr;
  SDL_Surface* rgba =
      decoded ? SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
  if (decoded) SDL_FreeSurface(decoded);
  if (!rgba || rgba->w != size->first || rgba->h != size->second) {
    if (rgba) SDL_FreeSurface(rgba);
    error = "unreadable picture";
    return std::nullopt;
  }
  WebImage image;
  image.width = rgba->w;
  image.height = rgba->h;
  image.rgba.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(
        image.rgba.data() + static_cast<std::size_t>(y) * rgba->w * 4,
        static_cast<const unsigned char*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
        static_cast<std::size_t>(rgba->w) * 4);
  }
  SDL_FreeSurface(rgba);
  return ShrinkToFit(std::move(image), fit);
}

}  // namespace engine
