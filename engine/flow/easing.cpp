/*
 * Turns a curve and a progress value into eased progress, and converts curves to and from their
 * names. Both name lookups walk one table, so a curve left out of it could not be parsed and would
 * print under the fallback name.
 */
#include "engine/flow/easing.h"

#include <array>
#include <cmath>
#include <utility>

namespace engine {

namespace {

constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

constexpr std::array<std::pair<Ease, std::string_view>, 8> kNames{{
    {Ease::Linear, "Linear"},
    {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::OutCubic, "OutCubic"},
    {Ease::OutQuart, "OutQuart"},
    {Ease::OutExpo, "OutExpo"},
    {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},
}};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<Ease> EaseFromName(std::string_view name) {
  for (const auto& [ease, text] : kNames) {
    if (EqualsIgnoringCase(name, text)) return ease;
  }
  return std::nullopt;
}

std::string_view EaseName(Ease ease) {
  for (const auto& [e, text] : kNames) {
    if (e == ease) return text;
  }
  return "OutQuad";
}

float Evaluate(Ease ease, float t) {
  // The ends are pinned so that a finished tween lands exactly on its end value.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  const float u = 1 - t;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - u * u;
    case Ease::OutCubic:
      return 1 - u * u * u;
    case Ease::OutQuart:
      return 1 - u * u * u * u;
    case Ease::OutExpo:
      // Gets no further than 1 - 1/1024 as t nears 1; the pinned end above closes the gap.
      return 1 - std::exp2(-10 * t);
    case Ease::OutBack:
      // At t = 0.5 this is 1 - 0.338 + 0.425, about 1.088: already past the end value.
      return 1 + (kBack + 1) * -u * u * u + kBack * u * u;
    case Ease::InOutBack:
      // The halves meet at 0.5. t = 0.25 gives s = 0.5 and about -0.1; t = 0.75 gives s = -0.5 and
      // about 1.1.
      if (t < 0.5f) {
        const float s = 2 * t;
        return s * s * ((kBackInOut + 1) * s - kBackInOut) / 2;
      } else {
        const float s = 2 * t - 2;
        return (s * s * ((kBackInOut + 1) * s + kBackInOut) + 2) / 2;
      }
  }
  return t;
}

}  // namespace engine
