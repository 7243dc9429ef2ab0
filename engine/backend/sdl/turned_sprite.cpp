#include "engine/backend/sdl/turned_sprite.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace engine {

namespace {

constexpr int kMaxSide = 4096;

struct Turn {
  float c;
  float s;
};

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
    const float rx = q.pivotX + dx * t.c + dy * t.s;
    const float ry = q.pivotY - dx * t.s + dy * t.c;
    x0 = std::min(x0, rx);
    y0 = std::min(y0, ry);
    x1 = std::max(x1, rx);
    y1 = std::max(y1, ry);
  }
  constexpr float kFar = 1e7f;
  if (!(x1 - x0 < kFar && y1 - y0 < kFar && std::abs(x0) < kFar && std::abs(y0) < kFar)) return {};
  const int left = static_cast<int>(std::floor(x0));
  const int top = static_cast<int>(std::floor(y0));
  return {left, top, static_cast<int>(std::ceil(x1)) - left, static_cast<int>(std::ceil(y1)) - top};
}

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
  // Output pixel centre -> unturned quad -> texel coordinates, all affine: step per pixel.
  // Unturned offset from the pivot: (dx, dy) = (rx c - ry s, rx s + ry c).
  const float u0 = q.mirrored ? q.uv.x + q.uv.w : q.uv.x;
  const float du = q.mirrored ? -q.uv.w : q.uv.w;
  const float v0 = 1 - q.uv.y - q.uv.h;                // top of the shown part, y down
  const float sx = du * static_cast<float>(pw) / q.w;  // texels per unturned pixel
  const float sy = q.uv.h * static_cast<float>(ph) / q.h;
  // The texels of the shown part; those beyond count as transparent, so a fill shows no more
  // than its part and the turned edges get a soft ramp.
  const float uLo = std::min(u0, u0 + du) * static_cast<float>(pw);
  const float uHi = std::max(u0, u0 + du) * static_cast<float>(pw);
  const int xMin = std::max(0, static_cast<int>(std::floor(uLo + 0.5f)));
  const int xMax = std::min(pw - 1, static_cast<int>(std::ceil(uHi - 0.5f)) - 1);
  const int yMin = std::max(0, static_cast<int>(std::floor(v0 * static_cast<float>(ph) + 0.5f)));
  const int yMax = std::min(
      ph - 1, static_cast<int>(std::ceil((v0 + q.uv.h) * static_cast<float>(ph) - 0.5f)) - 1);
  const auto* src = static_cast<const std::uint8_t*>(picture->pixels);
  const int pitch = picture->pitch;

  for (int row = 0; row < box.h; ++row) {
    auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                 row * out->pitch);
    const float ry = static_cast<float>(box.y + row) + 0.5f - q.pivotY;
    float rx = static_cast<float>(box.x) + 0.5f - q.pivotX;
    for (int col = 0; col < box.w; ++col, rx += 1) {
      const float lx = q.pivotX + rx * t.c - ry * t.s - q.x;  // inside the quad: 0..w
      const float ly = q.pivotY + rx * t.s + ry * t.c - q.y;  // 0..h
      // Texel space, with texel centres at whole numbers.
      const float tx = u0 * static_cast<float>(pw) + lx * sx - 0.5f;
      const float ty = v0 * static_cast<float>(ph) + ly * sy - 0.5f;
      if (lx < -1 || ly < -1 || lx > q.w + 1 || ly > q.h + 1) {
        dst[col] = 0;
        continue;
      }
      const float fx = std::floor(tx);
      const float fy = std::floor(ty);
      const int ix = static_cast<int>(fx);
      const int iy = static_cast<int>(fy);
      const float ax = tx - fx;
      const float ay = ty - fy;
      float acc[4] = {0, 0, 0, 0};  // premultiplied b, g, r and alpha
      const float weights[4] = {(1 - ax) * (1 - ay), ax * (1 - ay), (1 - ax) * ay, ax * ay};
      for (int k = 0; k < 4; ++k) {
        const int px = ix + (k & 1);
        const int py = iy + (k >> 1);
        if (px < xMin || py < yMin || px > xMax || py > yMax) continue;
        std::uint32_t texel = 0;
        SDL_memcpy(&texel, src + py * pitch + px * 4, 4);
        const float a = static_cast<float>(texel >> 24) * weights[k];
        acc[0] += static_cast<float>(texel & 0xff) * a;
        acc[1] += static_cast<float>((texel >> 8) & 0xff) * a;
        acc[2] += static_cast<float>((texel >> 16) & 0xff) * a;
        acc[3] += a;
      }
      if (acc[3] <= 0.5f) {
        dst[col] = 0;
        continue;
      }
      const float inv = 1.0f / acc[3];
      const auto channel = [](float v) {
        return static_cast<std::uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
      };
      dst[col] = channel(acc[0] * inv) | channel(acc[1] * inv) << 8 | channel(acc[2] * inv) << 16 |
                 channel(acc[3]) << 24;
    }
  }
  return out;
}

}  // namespace engine
