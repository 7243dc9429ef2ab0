#include "engine/ui/scroll_view.h"

#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/io/component_registry.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

constexpr float kEdgeTolerance = 0.001f;  // canvas units; below this the content sits at an edge
constexpr float kRestSpeed = 1;           // content units per second; slower counts as stopped

float& At(Vec2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}
float At(const Vec2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}

// The pull felt when dragging past an edge: grows with the overshoot but never reaches the
// viewport size, so the content can be pulled in but never dragged away.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return overStretching;
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
         (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target` that settles in about `smoothTime` seconds and
// never overshoots.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  if ((target - current > 0) == (output > target)) {
    output = target;
    speed = 0;
  }
  return output;
}

// Layout through moving parents (a panel sliding in) wobbles in the last bits; that is no
// scroll.
bool Near(Vec2 a, Vec2 b) {
  constexpr float kSame = 0.01f;  // canvas units
  return std::fabs(a.x - b.x) < kSame && std::fabs(a.y - b.y) < kSame;
}

}  // namespace

void ScrollView::ReadFields(FieldReader& reader) {
  reader.Read("content", contentPath_);
  reader.Read("viewport", viewportPath_);
  reader.Read("horizontal", horizontal);
  reader.Read("vertical", vertical);
  reader.ReadEnum("movementType", movementType,
                  {{"Unrestricted", MovementType::Unrestricted},
                   {"Elastic", MovementType::Elastic},
                   {"Clamped", MovementType::Clamped}});
  reader.Read("elasticity", elasticity);
  reader.Read("inertia", inertia);
  reader.Read("decelerationRate", decelerationRate);
  reader.Read("scrollSensitivity", scrollSensitivity);
}

RectTransform* ScrollView::content() const {
  return content_.get();
}

RectTransform* ScrollView::viewport() const {
  if (RectTransform* v = viewport_.get()) return v;
  return GetComponent<RectTransform>();
}

void ScrollView::SetContent(RectTransform* content) {
  content_ = content ? content->ref<RectTransform>() : Ref<RectTransform>();
  haveLast_ = false;
}

void ScrollView::SetViewport(RectTransform* viewport) {
  viewport_ = viewport ? viewport->ref<RectTransform>() : Ref<RectTransform>();
  haveLast_ = false;
  if (RectTransform* v = this->viewport(); v && !v->GetComponent<Mask>()) {
    v->gameObject().AddComponent<Mask>();
  }
}

void ScrollView::OnCreated() {
  const std::string where = gameObject().Path();
  auto lookUp = [&](const std::string& path, const char* what) -> RectTransform* {
    GameObject* o = gameObject().Find(path);
    RectTransform* rt = o ? o->GetComponent<RectTransform>() : nullptr;
    if (!rt) {
      std::fprintf(stderr, "ui: scroll view %s: no %s rectangle at \"%s\"\n", where.c_str(), what,
                   path.c_str());
    }
    return rt;
  };
  if (!contentPath_.empty()) SetContent(lookUp(contentPath_, "content"));
  SetViewport(viewportPath_.empty() ? nullptr : lookUp(viewportPath_, "viewport"));
}

void ScrollView::OnDeactivated() {
  dragging_ = false;
  velocity = {};
}

Vec2 ScrollView::ParentScale() const {
  Vec2 scale{1, 1};
  if (const RectTransform* c = content(); c && c->gameObject().parent()) {
    scale = c->gameObject().parent()->WorldScale();
  }
  // A collapsed parent would turn every offset into infinity; treat it as unscaled.
  if (std::fabs(scale.x) < 1e-6f) scale.x = 1;
  if (std::fabs(scale.y) < 1e-6f) scale.y = 1;
  return scale;
}

bool ScrollView::ComputeBounds(Bounds& view, Bounds& content) const {
  const RectTransform* c = this->content();
  const RectTransform* v = viewport();
  if (!c || !v) return false;
  const Rect vr = v->WorldRect();
  const Rect cr = c->WorldRect();
  view = {{vr.x, vr.y}, {vr.x + vr.w, vr.y + vr.h}};
  content = {{cr.x, cr.y}, {cr.x + cr.w, cr.y + cr.h}};
  // A content smaller than the viewport behaves as if it filled it, grown about its pivot, so
  // it rests where its pivot puts it instead of bouncing between the two edges.
  for (int axis = 0; axis < 2; ++axis) {
    const float excess = At(view.size(), axis) - At(content.size(), axis);
    if (excess > 0) {
      At(content.min, axis) -= excess * At(c->pivot, axis);
      At(content.max, axis) += excess * (1 - At(c->pivot, axis));
    }
  }
  return true;
}

Vec2 ScrollView::CalculateOffset(const Bounds& view, const Bounds& content, Vec2 delta) const {
  Vec2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis == 0 ? horizontal : vertical)) continue;
    const float minOffset = At(view.min, axis) - (At(content.min, axis) + At(delta, axis));
    const float maxOffset = At(view.max, axis) - (At(content.max, axis) + At(delta, axis));
    if (minOffset < -kEdgeTolerance) {
      At(offset, axis) = minOffset;
    } else if (maxOffset > kEdgeTolerance) {
      At(offset, axis) = maxOffset;
    }
  }
  return offset;
}

Vec2 ScrollView::normalizedPosition() const {
  Bounds view, content;
  if (!ComputeBounds(view, content)) return {};
  Vec2 out;
  for (int axis = 0; axis < 2; ++axis) {
    const float hidden = At(content.size(), axis) - At(view.size(), axis);
    const float past = At(view.min, axis) - At(content.min, axis);
    At(out, axis) =
        hidden <= kEdgeTolerance ? (past > kEdgeTolerance ? 1.0f : 0.0f) : past / hidden;
  }
  return out;
}

void ScrollView::SetNormalizedPosition(Vec2 position) {
  SetNormalizedAxis(0, position.x);
  SetNormalizedAxis(1, position.y);
}

void ScrollView::SetNormalizedAxis(int axis, float value) {
  Bounds view, content;
  if (!ComputeBounds(view, content)) return;
  const float hidden = At(content.size(), axis) - At(view.size(), axis);
  const float wantedMin = At(view.min, axis) - value * hidden;
  const float delta = wantedMin - At(content.min, axis);
  if (std::fabs(delta) < 0.01f) return;
  RectTransform* c = this->content();
  At(c->anchoredPosition, axis) += delta / At(ParentScale(), axis);
  At(velocity, axis) = 0;
}

void ScrollView::SetContentPosition(Vec2 position) {
  RectTransform* c = content();
  if (!c) return;
  if (!horizontal) position.x = c->anchoredPosition.x;
  if (!vertical) position.y = c->anchoredPosition.y;
  c->anchoredPosition = position;
}

Rect ScrollView::ViewportWorldRect() const {
  const RectTransform* v = viewport();
  return v ? v->WorldRect() : Rect{};
}

void ScrollView::ScrollToShow(const Rect& target) {
  RectTransform* c = content();
  const RectTransform* v = viewport();
  if (!isActiveAndEnabled() || !c || !v) return;
  const Rect view = v->WorldRect();
  // Canvas units the content must move on each axis: the part's far side to the view's far
  // side when it sticks out there, its near side to the view's near side when it does there.
  auto shift = [](float lo, float hi, float viewLo, float viewHi) {
    if (hi - lo > viewHi - viewLo || lo < viewLo) return viewLo - lo;
    if (hi > viewHi) return viewHi - hi;
    return 0.0f;
  };
  Vec2 move{horizontal ? shift(target.x, target.x + target.w, view.x, view.x + view.w) : 0,
            vertical ? shift(target.y, target.y + target.h, view.y, view.y + view.h) : 0};
  // A vertical list reads from the top: a tall part shows its top rather than its bottom.
  if (vertical && target.h > view.h) move.y = (view.y + view.h) - (target.y + target.h);
  if (move.x == 0 && move.y == 0) return;
  StopMovement();
  const Vec2 scale = ParentScale();
  SetContentPosition(c->anchoredPosition + Vec2{move.x / scale.x, move.y / scale.y});
}

void ScrollView::OnPressed(const PointerEvent&) {
  if (isActiveAndEnabled()) StopMovement();
}

void ScrollView::OnBeginDrag(const PointerEvent& event) {
  if (!isActiveAndEnabled() || !content()) return;
  StopMovement();
  dragging_ = true;
  pointerStart_ = event.position;
  contentStart_ = content()->anchoredPosition;
}

void ScrollView::OnDrag(const PointerEvent& event) {
  if (!dragging_ || !isActiveAndEnabled()) return;
  Bounds view, bounds;
  if (!ComputeBounds(view, bounds)) return;
  const Vec2 k = ParentScale();
  const Vec2 current = content()->anchoredPosition;
  const Vec2 moved = event.position - pointerStart_;
  Vec2 position{contentStart_.x + moved.x / k.x, contentStart_.y + moved.y / k.y};
  const Vec2 change{(position.x - current.x) * k.x, (position.y - current.y) * k.y};
  const Vec2 offset = CalculateOffset(view, bounds, change);
  for (int axis = 0; axis < 2; ++axis) {
    float over = At(offset, axis);
    if (over == 0) continue;
    // Clamped stops at the edge; elastic gives a little of the overshoot back as the pull.
    if (movementType == MovementType::Elastic) over -= RubberDelta(over, At(view.size(), axis));
    At(position, axis) += over / At(k, axis);
  }
  SetContentPosition(position);
}

void ScrollView::OnEndDrag(const PointerEvent&) {
  dragging_ = false;
}

void ScrollView::OnFrame() {
  RectTransform* c = content();
  Bounds view, bounds;
  if (!c || !ComputeBounds(view, bounds)) return;
  const float dt = engine().time().unscaledDeltaTime;
  const Vec2 k = ParentScale();
  const Vec2 start = c->anchoredPosition;

  if (!dragging_ && dt > 0) {
    const Vec2 offset = CalculateOffset(view, bounds, {});
    if (offset != Vec2{} || velocity != Vec2{}) {
      Vec2 position = start;
      for (int axis = 0; axis < 2; ++axis) {
        float& speed = At(velocity, axis);
        const float over = At(offset, axis) / At(k, axis);
        if (movementType == MovementType::Elastic && over != 0) {
          At(position, axis) =
              SmoothDamp(At(position, axis), At(position, axis) + over, speed, elasticity, dt);
          if (std::fabs(speed) < kRestSpeed) speed = 0;
        } else if (inertia) {
          speed *= std::pow(decelerationRate, dt);
          if (std::fabs(speed) < kRestSpeed) speed = 0;
          At(position, axis) += speed * dt;
        } else {
          speed = 0;
        }
      }
      if (movementType == MovementType::Clamped) {
        const Vec2 change{(position.x - start.x) * k.x, (position.y - start.y) * k.y};
        const Vec2 back = CalculateOffset(view, bounds, change);
        position = {position.x + back.x / k.x, position.y + back.y / k.y};
      }
      SetContentPosition(position);
    }
  }
  if (!horizontal) velocity.x = 0;
  if (!vertical) velocity.y = 0;

  if (dragging_ && inertia && dt > 0) {
    // Smoothed over a few frames so that one jittery step does not decide the fling.
    const Vec2 now = c->anchoredPosition;
    const Vec2 measured = (now - previousPosition_) * (1 / dt);
    velocity = velocity + (measured - velocity) * std::min(1.0f, dt * 10);
  }
  previousPosition_ = c->anchoredPosition;

  if (!ComputeBounds(view, bounds)) return;
  const Vec2 offset = bounds.min - view.min;
  if (!haveLast_ || !Near(offset, lastOffset_) || !Near(view.size(), lastViewSize_) ||
      !Near(bounds.size(), lastContentSize_)) {
    const bool first = !haveLast_;
    haveLast_ = true;
    lastOffset_ = offset;
    lastViewSize_ = view.size();
    lastContentSize_ = bounds.size();
    if (!first) OnValueChanged.Raise(normalizedPosition());
  }
}

}  // namespace engine
