#include "engine/ui/ui_tweens.h"

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

GameObject& ObjectOf(GameObject& object) {
  return object;
}
GameObject& ObjectOf(Component& component) {
  return component.gameObject();
}

// Tweens a value reached through `owner` (a GameObject or a component). Getters and setters
// hold a raw pointer: the owner's lifetime ends the tween before it could dangle. The key is
// always the object, so one DoKill reaches every tween on it.
template <class V, class Owner, class Get, class Set>
TweenHandle Drive(Owner& owner, Get get, Set set, V to, float duration) {
  Owner* p = &owner;
  GameObject& object = ObjectOf(owner);
  return object.engine()
      .tweens()
      .To(std::function<V()>([p, get] { return get(*p); }),
          std::function<void(V)>([p, set](V v) { set(*p, v); }), to, duration)
      .SetTarget(owner.weak_from_this(), &object);
}

// The common case: a plain data member of the owner (or of one of its bases).
template <class Owner, class Base, class V>
TweenHandle DriveMember(Owner& owner, V Base::*member, V to, float duration) {
  return Drive(
      owner, [member](Owner& o) { return o.*member; }, [member](Owner& o, V v) { o.*member = v; },
      to, duration);
}

TweenHandle AlphaOf(Graphic& graphic, float to, float duration) {
  return Drive(
      graphic, [](Graphic& g) { return g.color.a; }, [](Graphic& g, float a) { g.color.a = a; }, to,
      duration);
}

}  // namespace

TweenHandle DoMove(GameObject& object, Vec3 to, float duration) {
  return DriveMember(object, &GameObject::localPosition, to, duration);
}

TweenHandle DoScale(GameObject& object, Vec3 to, float duration) {
  return DriveMember(object, &GameObject::localScale, to, duration);
}

TweenHandle DoScale(GameObject& object, float to, float duration) {
  return Drive(
      object, [](GameObject& o) { return o.localScale.xy(); },
      [](GameObject& o, Vec2 v) {
        o.localScale.x = v.x;
        o.localScale.y = v.y;
      },
      Vec2{to, to}, duration);
}

TweenHandle DoAnchorPos(RectTransform& rect, Vec2 to, float duration) {
  return DriveMember(rect, &RectTransform::anchoredPosition, to, duration);
}

TweenHandle DoFade(FadeGroup& group, float to, float duration) {
  return DriveMember(group, &FadeGroup::alpha, to, duration);
}

TweenHandle DoColor(Image& image, Color to, float duration) {
  return DriveMember(image, &Graphic::color, to, duration);
}
TweenHandle DoColor(Label& label, Color to, float duration) {
  return DriveMember(label, &Graphic::color, to, duration);
}
TweenHandle DoFade(Image& image, float to, float duration) {
  return AlphaOf(image, to, duration);
}
TweenHandle DoFade(Label& label, float to, float duration) {
  return AlphaOf(label, to, duration);
}

TweenHandle DoFillAmount(Image& image, float to, float duration) {
  return Drive(
      image, [](Image& i) { return i.fillAmount; },
      [](Image& i, float f) { i.fillAmount = Clamp01(f); }, to, duration);
}

void DoKill(GameObject& object, bool complete) {
  object.engine().tweens().KillTarget(&object, complete);
}

}  // namespace engine
