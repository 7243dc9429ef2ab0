// Easing curves for tweens, by name as the game's data spells them.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

// The standard curves; the Back ones overshoot by 1.70158.
enum class Ease { Linear, InQuad, OutQuad, OutCubic, OutQuart, OutExpo, OutBack, InOutBack };

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// "Linear", "InQuad", ... "InOutBack", ignoring case; nullopt for any other name.
std::optional<Ease> EaseFromName(std::string_view name);
// The name EaseFromName reads back.
std::string_view EaseName(Ease ease);

// Eased progress for `t` in 0..1: exactly 0 at 0 and 1 at 1; Back curves leave 0..1 between.
// `t` outside 0..1 is clamped, NaN counts as 0.
float Evaluate(Ease ease, float t);

}  // namespace engine
