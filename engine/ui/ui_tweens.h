// Tween shortcuts for interface objects, over the engine's TweenManager.
//
// Every helper keys its tween by the GameObject's address, whatever component it drives, so
// DoKill(object) — or tweens().KillTarget(&object) — ends all of them. A tween ends silently when
// the component (or object) it drives is destroyed. Durations are scaled game seconds; the
// returned handle chains as usual (SetEase, SetDelay, OnComplete, ...).
#pragma once

#include "engine/core/math.h"
#include "engine/flow/tween.h"

namespace engine {

class GameObject;
class RectTransform;
class FadeGroup;
class Image;
class Label;

// localPosition. Interface objects lay out from anchoredPosition: use DoAnchorPos for them.
TweenHandle DoMove(GameObject& object, Vec3 to, float duration);
// localScale (the float form scales x and y, keeping z).
TweenHandle DoScale(GameObject& object, Vec3 to, float duration);
TweenHandle DoScale(GameObject& object, float to, float duration);
TweenHandle DoAnchorPos(RectTransform& rect, Vec2 to, float duration);
TweenHandle DoFade(FadeGroup& group, float to, float duration);
TweenHandle DoColor(Image& image, Color to, float duration);
TweenHandle DoColor(Label& label, Color to, float duration);
// Only the colour's alpha.
TweenHandle DoFade(Image& image, float to, float duration);
TweenHandle DoFade(Label& label, float to, float duration);
TweenHandle DoFillAmount(Image& image, float to, float duration);

// Kills every tween of `object` made by these helpers (and any other keyed by its address);
// `complete` jumps them to their ends and runs their completions.
void DoKill(GameObject& object, bool complete = false);

}  // namespace engine
