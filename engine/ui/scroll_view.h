// A viewport that shows part of a larger content rectangle and lets the player drag it.
//
// Scene fields ("ScrollView"): "content", "viewport" (child paths from this object; the viewport
// defaults to this object), "horizontal", "vertical", "movementType" ("Unrestricted", "Elastic",
// "Clamped"), "elasticity" (seconds to spring back), "inertia", "decelerationRate" (the share of
// velocity kept after one second), "scrollSensitivity" (read and kept; the host
// reports no mouse wheel).
//
// The content moves through its RectTransform's anchoredPosition. Bounds are compared in canvas
// space (the viewport's and the content's world rectangles), so a scaled content works; the
// velocity is in the content parent's units per second. Movement runs in the per-frame hook on
// real (unscaled) time, so a paused game still scrolls. The viewport clips its content through a
// Mask, added to the viewport object when it has none.
//
// A disabled ScrollView declines drags (the dispatcher then looks further up), ignores relayed
// drags and leaves its content where it is.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class FieldReader;
class RectTransform;

class ScrollView : public Component, public DragHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  void ReadFields(FieldReader& reader);

  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1;
  // Content units per second; set by drags, decays with inertia.
  Vec2 velocity;

  // Raised with normalizedPosition() from the per-frame hook, at most once a frame, when the
  // content moved against the viewport or either changed size since the last frame, whatever
  // moved it (drags, inertia, setters, a tween on the content).
  Event<Vec2> OnValueChanged;

  RectTransform* content() const;
  RectTransform* viewport() const;
  // Replaces the content or the viewport (nullptr viewport: this object).
  void SetContent(RectTransform* content);
  void SetViewport(RectTransform* viewport);

  bool dragging() const { return dragging_; }
  void StopMovement() { velocity = {}; }
  // Moves the content, on the enabled axes, just far enough that `canvasRect` (a part of it,
  // in canvas units) lies inside the viewport; a part larger than the viewport shows its
  // start. Nothing when it shows already or the view is disabled. The keyboard focus uses it.
  void ScrollToShow(const Rect& canvasRect);
  // The viewport's rectangle in canvas units; an empty rectangle without one.
  Rect ViewportWorldRect() const;

  // 0 = content's left (bottom) edge at the viewport's, 1 = its right (top) edge at the
  // viewport's. A content no larger than the viewport reads 0 or 1 by which side it is past.
  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 position);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float value) { SetNormalizedAxis(0, value); }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float value) { SetNormalizedAxis(1, value); }

  // Pointer handlers; public so a game component can relay its own drags. All do nothing while
  // the component is disabled or inactive.
  void OnBeginDrag(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  void OnEndDrag(const PointerEvent& event) override;
  bool AcceptsDrag() const override { return isActiveAndEnabled(); }
  // A touch stops the movement left from a fling. The view takes no pointer down itself, so a
  // tap inside it still reaches whatever handles downs and clicks there, or further up.
  void OnPressed(const PointerEvent& event) override;

 protected:
  void OnCreated() override;
  void OnDeactivated() override;
  void OnFrame() override;

 private:
  struct Bounds {
    Vec2 min;
    Vec2 max;
    Vec2 size() const { return max - min; }
  };

  // Viewport and content rectangles in canvas space; false without both.
  bool ComputeBounds(Bounds& view, Bounds& content) const;
  // How far (canvas units) the content, moved by `delta`, must go back to sit inside the rules
  // of the movement type; zero when unrestricted.
  Vec2 CalculateOffset(const Bounds& view, const Bounds& content, Vec2 delta) const;
  // Canvas units per content-parent unit, per axis.
  Vec2 ParentScale() const;
  void SetNormalizedAxis(int axis, float value);
  // Writes the content position (content-parent units) on the enabled axes only.
  void SetContentPosition(Vec2 position);

  std::string contentPath_;
  std::string viewportPath_;
  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  bool dragging_ = false;
  Vec2 pointerStart_;      // canvas units
  Vec2 contentStart_;      // content-parent units
  Vec2 previousPosition_;  // content-parent units, for the drag velocity
  // What OnValueChanged last reported on: content offset from the viewport and both sizes.
  Vec2 lastOffset_;
  Vec2 lastViewSize_;
  Vec2 lastContentSize_;
  bool haveLast_ = false;
};

}  // namespace engine
