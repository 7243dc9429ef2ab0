// Small value types shared by the whole engine. Canvas space: y up, origin bottom left.
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0;
  float y = 0;

  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2 a, Vec2 b) = default;
  float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0;
  float y = 0;
  float z = 0;

  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vec3 a, Vec3 b) = default;
  Vec2 xy() const { return {x, y}; }
};

// Components in 0..1.
struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;

  friend bool operator==(Color a, Color b) = default;
};

// An axis-aligned rectangle in canvas units: (x, y) is the bottom-left corner.
struct Rect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;

  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 Center() const { return {x + w / 2, y + h / 2}; }
  friend bool operator==(Rect a, Rect b) = default;
};

// The axis-aligned bounds of a quad's four corners (a rotated or scaled rectangle).
inline Rect BoundsOf(const Vec2 (&corners)[4]) {
  Vec2 lo = corners[0];
  Vec2 hi = corners[0];
  for (const Vec2& c : corners) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

inline float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}
inline Color Lerp(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
inline float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace engine
