// The ball of the ball game: a flight under gravity and friction that bounces off the walls
// and ceiling of a rectangle and reports hitting the right wall and dropping below the floor
// line. A component on "scrollview/area/ball" (a plain object, so its local position is its
// own); its child "img" is the drawn ball and takes the taps. Return, Space or a gamepad's A hit
// it like a tap while it has the keyboard focus, which the ball game gives it.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/focus_target.h"
#include "engine/ui/pointer_events.h"

namespace engine {
class FieldReader;
class Image;
}  // namespace engine

namespace game {

class BallObject : public engine::Component,
                   public engine::PointerDownHandler,
                   public engine::FocusTarget {
 public:
  static constexpr std::string_view BOUND_RIGHT = "bound_right";
  static constexpr std::string_view BOUND_BOTTOM = "bound_bottom";
  // The ball's radius in local units, for the wall checks.
  static constexpr float RADIUS = 104;
  // The fixed local y below which the ball's lower edge is out.
  static constexpr float FLOOR_Y = -100;

  engine::Event<> OnClick;                        // pointer went down on the ball
  engine::Event<const std::string&> OnBallBound;  // BOUND_RIGHT or BOUND_BOTTOM

  float gravity = 0;  // added to dy per sixtieth of a second
  float dx = 0;       // local units per forty-fifth of a second
  float dy = 0;
  bool isEnable = true;            // the flight is simulated
  engine::Ref<engine::Image> img;  // child "img", tinted for fever
  // Flight bounds in the parent's space: x = left, y = bottom, w, h.
  engine::Rect rect;

  void ReadFields(engine::FieldReader&) {}

  // Red tint (1, 0.5, 0.5) when true, white when false.
  void SetFever(bool isFever);
  void InitRect(const engine::Rect& bounds) { rect = bounds; }

  void OnPointerDown(const engine::PointerEvent& event) override;
  void OnSubmit() override { OnClick.Raise(); }
  bool AcceptsFocus() const override { return isActiveAndEnabled(); }

  // One step of the flight over `t` scaled seconds (what each frame does while isEnable).
  void Fly(float t);

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnFrame() override;
};

}  // namespace game
