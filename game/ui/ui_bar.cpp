#include "game/ui/ui_bar.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/part_lookup.h"
#include "engine/io/component_registry.h"
#include "engine/ui/rect_transform.h"

namespace game {

void UIBar::ReadFields(engine::FieldReader& reader) {
  reader.Read("height_init", height_init);
  reader.Read("value_max", value_max);
}

void UIBar::OnCreated() {
  rect = engine::PartLookup(gameObject(), "UIBar").Required<engine::RectTransform>("");
  FindRect();
}

void UIBar::FindRect() {
  // A bar drawn before it was created looks quietly; creation names a missing rectangle.
  if (!rect) rect = engine::PartLookup(gameObject(), "UIBar").Optional<engine::RectTransform>("");
  if (height_init == 0 && rect) height_init = rect->size().y;
}

void UIBar::Init(float n) {
  value_max = n;
  _value = n;
  value_tmp = n;
  Display();
}

float UIBar::Clamp(float n) const {
  if (std::isnan(n)) return 0;
  if (n > value_max) n = value_max;
  if (n < 0) n = 0;
  return n;
}

void UIBar::SetValue(float n) {
  _value = Clamp(n);
  value_tmp = _value;
  Display();
}

void UIBar::Value(float n) {
  _value = Clamp(n);
  // Killing without completion leaves value_tmp where the old tween drew it; the new tween reads
  // its start from there when it first advances.
  engine().tweens().Kill(_tween);
  _tween = engine()
               .tweens()
               .To([this] { return value_tmp; },
                   [this](float v) {
                     value_tmp = v;
                     Display();
                   },
                   _value, ANIMATION_TIME)
               .SetEase(engine::Ease::OutCubic)
               .SetTarget(weak_from_this(), &gameObject());
}

void UIBar::Display() {
  if (!rect) FindRect();
  engine::RectTransform* r = rect.get();
  if (!r || !(value_max > 0)) return;
  r->SetSizeWithCurrentAnchors(engine::Axis::Vertical, height_init * value_tmp / value_max);
}

}  // namespace game
