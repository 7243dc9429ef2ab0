// A vertical gauge: the rectangle's height shows a value between 0 and value_max, set at once
// or animated. The width is left alone.
//
// Scene fields ("UIBar"): "height_init" (the full height; 0 or absent takes the rectangle's
// height when the component is created) and "value_max".
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/flow/tween.h"

namespace engine {
class FieldReader;
class RectTransform;
}  // namespace engine

namespace game {

class UIBar : public engine::Component {
 public:
  // Seconds the bar takes to follow a write of Value.
  static constexpr float ANIMATION_TIME = 1;

  engine::Ref<engine::RectTransform> rect;
  float height_init = 0;
  float value_max = 0;
  float value_tmp = 0;  // the value drawn

  void ReadFields(engine::FieldReader& reader);

  // A full bar worth `n`, drawn at once.
  void Init(float n);
  // Clamps `n` to 0..value_max and draws it at once. A running animation goes on and takes the
  // bar back over at its next step.
  void SetValue(float n);

  // The target value.
  float Value() const { return _value; }
  // Clamps `n` to 0..value_max and animates the bar there from what it shows now, replacing
  // any animation still running.
  void Value(float n);

 protected:
  void OnCreated() override;

 private:
  void FindRect();
  float Clamp(float n) const;
  void Display();

  float _value = 0;
  engine::TweenHandle _tween;
};

}  // namespace game
