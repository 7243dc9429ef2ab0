/*
 * Resamples a picture into an upright image of its turned quad, and flattens equal-sized layers
 * into one picture that can then be turned the same way. TurnPicture takes its output's size and
 * place from TurnedBounds, turns the start of each output row back into the picture, and steps
 * along the row in fixed point, blending through Mix where the four texels around a sample may
 * differ. The returned surface carries no position, so it has to be placed at TurnedBounds of the
 * same quad. Inputs are only read, and no state is kept between calls.
 */
#include "engine/backend/sdl/turned_sprite.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace engine {

namespace {

// Checked before anything is allocated: 4096 x 4096 pixels at 4 bytes is already 64 MiB.
constexpr int kMaxSide = 4096;

struct Turn {
  float c;
  float s;
};

// TurnedBounds and TurnPicture both take their angle from here, so the box and the pixels put in
// it agree.
Turn TurnOf(float degrees) {
  const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
  return {std::cos(radians), std::sin(radians)};
}

}  // namespace

PixelRect TurnedBounds(const TurnedQuad& q) {
  const Turn t = TurnOf(q.rotation);
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  const float xs[4] = {q.x, q.x + q.w, q.x + q.w, q.x};
  const float ys[4] = {q.y, q.y, q.y + q.h, q.y + q.h};
  for (int i = 0; i < 4; ++i) {
    // Counter-clockwise on screen with y down, as the renderer's triangles turn.
    const float dx = xs[i] - q.pivotX;
    const float dy = ys[i] - q.pivotY;
    // At 90 degrees c is 0 and s is 1, so a corner 10 to the right of the pivot lands 10 above it.
    const float rx = q.pivotX + dx * t.c + dy * t.s;
    const float ry = q.pivotY - dx * t.s + dy * t.c;
    x0 = std::min(x0, rx);
    y0 = std::min(y0, ry);
    x1 = std::max(x1, rx);
    y1 = std::max(y1, ry);
  }
  constexpr float kFar = 1e7f;
  // Keeps the casts below within int's range. A NaN rotation leaves the 1e30 start values in
  // place, which fail this test too.
  if (!(x1 - x0 < kFar && y1 - y0 < kFar && std::abs(x0) < kFar && std::abs(y0) < kFar)) return {};
  const int left = static_cast<int>(std::floor(x0));
  const int top = static_cast<int>(std::floor(y0));
  return {left, top, static_cast<int>(std::ceil(x1)) - left, static_cast<int>(std::ceil(y1)) - top};
}

namespace {

// Bilinear mix of four texels (ARGB, straight alpha) with weights in 1/65536, mixed with their
// alphas so that transparent texels lend no colour to the edges.
std::uint32_t Mix(const std::uint32_t texels[4], const std::uint32_t weights[4]) {
  std::uint64_t a = 0, r = 0, g = 0, b = 0;
  for (int k = 0; k < 4; ++k) {
    const std::uint32_t p = texels[k];
    const std::uint64_t wa = static_cast<std::uint64_t>(p >> 24) * weights[k];
    a += wa;
    r += ((p >> 16) & 0xff) * wa;
    g += ((p >> 8) & 0xff) * wa;
    b += (p & 0xff) * wa;
  }
  // An alpha that would round to 0 ends here, which also keeps the division below from dividing by
  // zero. One opaque red texel among three clear ones, equally weighted, gives alpha 64 and red
  // still 255.
  if (a < 32768) return 0;
  const double inv = 1.0 / static_cast<double>(a);
  const auto channel = [inv](std::uint64_t v) {
    return std::min<std::uint32_t>(static_cast<std::uint32_t>(static_cast<double>(v) * inv + 0.5),
                                   255);
  };
  return static_cast<std::uint32_t>((a + 32768) >> 16) << 24 | channel(r) << 16 | channel(g) << 8 |
         channel(b);
}

}  // namespace

SDL_Surface* TurnPicture(SDL_Surface* picture, const TurnedQuad& q) {
  const PixelRect box = TurnedBounds(q);
  if (box.Empty() || box.w > kMaxSide || box.h > kMaxSide || picture == nullptr ||
      picture->format->format != SDL_PIXELFORMAT_ARGB8888 || q.w <= 0 || q.h <= 0)
    return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, box.w, box.h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (out == nullptr) return nullptr;

  const Turn t = TurnOf(q.rotation);
  const int pw = picture->w;
  const int ph = picture->h;
  // Mirroring starts at the right edge of the shown part and walks left with a negative width, so
  // the loops below need no case for it.
  const float u0 = q.mirrored ? q.uv.x + q.uv.w : q.uv.x;
  const float du = q.mirrored ? -q.uv.w : q.uv.w;
  const float v0 = 1 - q.uv.y - q.uv.h;                // top of the shown part, y down
  const float sx = du * static_cast<float>(pw) / q.w;  // texels per unturned pixel
  const float sy = q.uv.h * static_cast<float>(ph) / q.h;
  // The texels of the shown part; those beyond count as transparent, so a fill shows no more
  // than its part and the turned edges get a soft ramp.
  const float uLo = std::min(u0, u0 + du) * static_cast<float>(pw);
  const float uHi = std::max(u0, u0 + du) * static_cast<float>(pw);
  // First and last texel whose centre lies inside the shown part: from 2.6 to 7.4 texels, that is
  // 3 to 6.
  const int xMin = std::max(0, static_cast<int>(std::floor(uLo + 0.5f)));
  const int xMax = std::min(pw - 1, static_cast<int>(std::ceil(uHi - 0.5f)) - 1);
  const int yMin = std::max(0, static_cast<int>(std::floor(v0 * static_cast<float>(ph) + 0.5f)));
  const int yMax = std::min(
      ph - 1, static_cast<int>(std::ceil((v0 + q.uv.h) * static_cast<float>(ph) - 0.5f)) - 1);
  const auto texel = [&](int x, int y) -> std::uint32_t {
    if (x < xMin || y < yMin || x > xMax || y > yMax) return 0;
    std::uint32_t p = 0;
    std::memcpy(&p, static_cast<const std::uint8_t*>(picture->pixels) + y * picture->pitch + x * 4,
                4);
    return p;
  };

  // Output pixel centre -> unturned quad -> texel (centres at whole numbers): affine, so each
  // column adds a constant step, kept in 16.16 fixed point.
  constexpr float kOne = 65536.0f;
  // Rounding a step is off by at most half of 1/65536 texel, under 1/32 texel across 4096 columns.
  // Each row starts afresh from floats, so the error does not build up downwards.
  const auto stepX = static_cast<std::int64_t>(std::lround(t.c * sx * kOne));
  const auto stepY = static_cast<std::int64_t>(std::lround(t.s * sy * kOne));
  for (int row = 0; row < box.h; ++row) {
    auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                 row * out->pitch);
    const float ry = static_cast<float>(box.y + row) + 0.5f - q.pivotY;
    const float rx = static_cast<float>(box.x) + 0.5f - q.pivotX;
    // The inverse of the turn in TurnedBounds; the signs of the sine terms must stay opposite to
    // those there.
    const float lx = q.pivotX + rx * t.c - ry * t.s - q.x;
    const float ly = q.pivotY + rx * t.s + ry * t.c - q.y;
    // Half a texel is taken off because centres count as whole numbers: an unturned, unscaled quad
    // on whole pixels hits texel 0 with no fraction, and copies exactly.
    auto tx = static_cast<std::int64_t>(
        std::llround((u0 * static_cast<float>(pw) + lx * sx - 0.5f) * kOne));
    auto ty = static_cast<std::int64_t>(
        std::llround((v0 * static_cast<float>(ph) + ly * sy - 0.5f) * kOne));
    for (int col = 0; col < box.w; ++col, tx += stepX, ty += stepY) {
      // The shift rounds down for negatives as well: -0.25 becomes texel -1 with fraction 0.75,
      // which the ramp at the left and top edges relies on.
      const int ix = static_cast<int>(tx >> 16);
      const int iy = static_cast<int>(ty >> 16);
      // One texel before the first is still let through, since its right or lower neighbour is in
      // the shown part.
      if (ix < xMin - 1 || iy < yMin - 1 || ix > xMax || iy > yMax) {
        dst[col] = 0;
        continue;
      }
      std::uint32_t four[4];
      // The strict upper bounds keep ix + 1 and iy + 1 inside the picture, so both pairs can be
      // read without checks.
      if (ix >= xMin && iy >= yMin && ix < xMax && iy < yMax) {
        const auto* top =
            static_cast<const std::uint8_t*>(picture->pixels) + iy * picture->pitch + ix * 4;
        std::memcpy(four, top, 8);
        std::memcpy(four + 2, top + picture->pitch, 8);
        // Flat art: most samples sit among four equal texels.
        if (four[0] == four[1] && four[0] == four[2] && four[0] == four[3]) {
          dst[col] = four[0];
          continue;
        }
      } else {
        four[0] = texel(ix, iy);
        four[1] = texel(ix + 1, iy);
        four[2] = texel(ix, iy + 1);
        four[3] = texel(ix + 1, iy + 1);
      }
      const auto fx = static_cast<std::uint32_t>((tx >> 8) & 0xff);
      const auto fy = static_cast<std::uint32_t>((ty >> 8) & 0xff);
      // In the order of the texels above, and always summing to 65536 as Mix expects: fractions 64
      // and 128 give 24576, 8192, 24576 and 8192.
      const std::uint32_t weights[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy,
                                        fx * fy};
      dst[col] = Mix(four, weights);
    }
  }
  return out;
}

SDL_Surface* ComposeLayers(const std::vector<SDL_Surface*>& layers) {
  if (layers.empty()) return nullptr;
  const int w = layers.front()->w;
  const int h = layers.front()->h;
  for (const SDL_Surface* layer : layers) {
    if (layer == nullptr || layer->w != w || layer->h != h ||
        layer->format->format != SDL_PIXELFORMAT_ARGB8888)
      return nullptr;
  }
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (out == nullptr) return nullptr;
  for (int y = 0; y < h; ++y) {
    auto* dst =
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) + y * out->pitch);
    // Copied by row because the two surfaces may have different pitches.
    std::memcpy(
        dst, static_cast<const std::uint8_t*>(layers.front()->pixels) + y * layers.front()->pitch,
        static_cast<std::size_t>(w) * 4);
    for (std::size_t k = 1; k < layers.size(); ++k) {
      const auto* src = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(layers[k]->pixels) + y * layers[k]->pitch);
      for (int x = 0; x < w; ++x) {
        const std::uint32_t s = src[x];
        const std::uint32_t sa = s >> 24;
        if (sa == 0) continue;
        const std::uint32_t d = dst[x];
        const std::uint32_t da = d >> 24;
        // Either the upper texel hides the lower one or there is nothing below to mix with.
        if (sa == 255 || da == 0) {
          dst[x] = s;
          continue;
        }
        // Straight alpha over: out = s * sa + d * da * (1 - sa), divided by the new alpha.
        const std::uint32_t dw = da * (255 - sa);  // the lower layer's weight, in 1/65025
        const std::uint32_t sw = sa * 255;
        // Never zero, as clear upper texels were skipped, and at most 65025, so the sums below fit
        // 32 bits. Alpha 128 over alpha 128 gives 32640 + 16256 = 48896, which becomes alpha 192.
        const std::uint32_t oa = sw + dw;
        const auto channel = [&](int shift) {
          const std::uint32_t v = ((s >> shift) & 0xff) * sw + ((d >> shift) & 0xff) * dw;
          return (v + oa / 2) / oa;
        };
        dst[x] = ((oa + 127) / 255) << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
      }
    }
  }
  return out;
}

}  // namespace engine
