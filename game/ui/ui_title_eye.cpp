#include "game/ui/ui_title_eye.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/part_lookup.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace game {

void UITitleEye::OnCreated() {
  engine::PartLookup parts(gameObject(), "UITitleEye");
  img_eye = parts.Required<engine::Image>("img_eye");
  rectTransform = parts.Required<engine::RectTransform>("");
}

float UITitleEye::AngleTowards(engine::Vec2 local) {
  const float length = local.Length();
  const engine::Vec2 dir = length > 0.00001f ? local * (1 / length) : engine::Vec2{};
  return std::atan2(dir.y, dir.x) * 57.29578f;
}

void UITitleEye::OnFrame() {
  const engine::Input* input = engine().Service<engine::Input>();
  engine::Image* eye = img_eye.get();
  if (!input || !eye || !rectTransform) return;
  // The interface is laid out from the rectangles: bring this object's and its parents'
  // positions up to date before mapping the pointer into local space.
  for (engine::GameObject* o = &gameObject(); o; o = o->parent())
    engine::RectTransform::SyncLocalPosition(*o);
  const engine::Vec2 local = gameObject().WorldToLocal(input->pointerPosition());
  engine::GameObject& target = eye->gameObject();
  const float parentRotation = target.parent() ? target.parent()->WorldRotation() : 0;
  target.localRotation = AngleTowards(local) - parentRotation;
}

}  // namespace game
