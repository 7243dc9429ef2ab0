#include "engine/backend/sdl/sdl_image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>

namespace engine {

std::optional<WebImage> SdlImageDecoder::Decode(std::string_view bytes, const ImageLimits& limits,
                                                std::string& error) const {
  // SDL_image would also take SVG, TGA, XCF and more from a server; only the two formats
  // pictures come in are decoded, and only once their header says they fit.
  const auto size = PeekImageSize(bytes);
  if (!size) {
    error = "not a PNG or JPEG picture";
    return std::nullopt;
  }
  if (!limits.Allows(size->first, size->second)) {
    error = "picture of " + std::to_string(size->first) + "x" + std::to_string(size->second) +
            " is larger than allowed";
    return std::nullopt;
  }
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    error = "picture too large";
    return std::nullopt;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = SDL_GetError();
    return std::nullopt;
  }
  const bool png = bytes[0] == '\x89';
  SDL_Surface* decoded = IMG_LoadTyped_RW(rw, 1, png ? "PNG" : "JPG");
  if (!decoded) {
    error = std::string("unreadable picture (") + IMG_GetError() + ")";
    return std::nullopt;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(decoded);
  if (!rgba) {
    error = SDL_GetError();
    return std::nullopt;
  }
  // The decoded size is what counts; a header that lied is caught here.
  std::optional<WebImage> image;
  if (limits.Allows(rgba->w, rgba->h)) {
    image.emplace();
    image->width = rgba->w;
    image->height = rgba->h;
    const std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
    image->rgba.resize(row * static_cast<std::size_t>(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(image->rgba.data() + row * static_cast<std::size_t>(y),
                  static_cast<const std::uint8_t*>(rgba->pixels) +
                      static_cast<std::size_t>(rgba->pitch) * static_cast<std::size_t>(y),
                  row);
    SDL_UnlockSurface(rgba);
  } else {
    error = "picture larger than allowed";
  }
  SDL_FreeSurface(rgba);
  return image;
}

}  // namespace engine
