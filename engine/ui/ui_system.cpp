#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <numbers>

#include "engine/core/component.h"
#include "engine/core/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/focus_target.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/vertical_layout_group.h"

namespace engine {

namespace {

// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty. Walking the tree with one of these
// per level keeps placement linear in the number of objects.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

  Affine Then(const Affine& local) const {
    return {a * local.a + c * local.b,        b * local.a + d * local.b,
            a * local.c + c * local.d,        b * local.c + d * local.d,
            a * local.tx + c * local.ty + tx, b * local.tx + d * local.ty + ty};
  }

  bool Invert(Vec2 p, Vec2& out) const {
    const float det = a * d - b * c;
    if (!(std::abs(det) > 1e-12f)) return false;
    const float x = p.x - tx;
    const float y = p.y - ty;
    out = {(d * x - c * y) / det, (-b * x + a * y) / det};
    return true;
  }

  // Same order as GameObject::LocalToWorld: scale, rotate, translate.
  static Affine Local(const GameObject& o) {
    const float r = o.localRotation * std::numbers::pi_v<float> / 180.0f;
    const float cs = o.localRotation == 0 ? 1 : std::cos(r);
    const float sn = o.localRotation == 0 ? 0 : std::sin(r);
    return {cs * o.localScale.x, sn * o.localScale.x, -sn * o.localScale.y,
            cs * o.localScale.y, o.localPosition.x,   o.localPosition.y};
  }
};

Rect Bounds(const Affine& m, const Rect& r) {
  return BoundsOf({m.Apply({r.x, r.y}), m.Apply({r.x, r.y + r.h}), m.Apply({r.x + r.w, r.y + r.h}),
                   m.Apply({r.x + r.w, r.y})});
}

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x);
  const float y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w);
  const float y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// What the walk knows about one active object.
struct Node {
  GameObject* object = nullptr;
  Affine world;
  Rect rect;  // own layout rect, relative to the pivot
  float alpha = 1;
  bool blocksRaycasts = true;
  std::optional<Rect> clip;
};

// Visits every active object of a root canvas in draw order with its placement, laying the
// rectangles out (localPosition written) on the way down. Nested canvases are walked as plain
// objects.
template <class Visit>
void WalkObject(GameObject& object, const Node& parent, bool isCanvasRoot, Visit& visit) {
  if (!object.activeInHierarchy()) return;
  Node node;
  node.object = &object;
  node.alpha = parent.alpha;
  node.blocksRaycasts = parent.blocksRaycasts;
  node.clip = parent.clip;

  const RectTransform* rt = nullptr;
  bool masked = false;
  const GameObject* maskShape = nullptr;
  for (const auto& c : object.components()) {
    Component* comp = c.get();
    if (auto* r = dynamic_cast<RectTransform*>(comp)) {
      if (!rt) rt = r;
    } else if (auto* g = dynamic_cast<FadeGroup*>(comp)) {
      if (g->enabled()) {
        node.alpha *= Clamp01(g->alpha);
        node.blocksRaycasts = node.blocksRaycasts && g->blocksRaycasts;
      }
    } else if (auto* m = dynamic_cast<Mask*>(comp); m && m->enabled()) {
      masked = true;
      if (!m->shape.empty()) maskShape = object.Find(m->shape);
    } else if (auto* l = dynamic_cast<VerticalLayoutGroup*>(comp); l && l->enabled()) {
      l->Arrange();  // before the rectangle below, which takes the height it sets
    }
  }

  if (isCanvasRoot) {
    RectTransform::SyncLocalPosition(object);
    node.rect = RectTransform::LayoutRectOf(object);
  } else if (rt) {
    const Vec2 p = rt->PivotPositionIn(parent.rect);
    object.localPosition.x = p.x;
    object.localPosition.y = p.y;
    node.rect = rt->RectIn(parent.rect);
  }
  node.world = parent.world.Then(Affine::Local(object));
  if (masked) {
    const RectTransform* shapeRect = maskShape ? maskShape->GetComponent<RectTransform>() : nullptr;
    const Rect box = shapeRect ? shapeRect->WorldRect() : Bounds(node.world, node.rect);
    node.clip = node.clip ? Intersect(*node.clip, box) : box;
  }

  visit(node);
  for (std::size_t i = 0; i < object.childCount(); ++i)
    WalkObject(*object.child(i), node, false, visit);
}

// `bound`: where the canvas may draw and be hit, if anywhere limits it.
template <class Visit>
void WalkCanvas(Canvas& canvas, Visit& visit, const std::optional<Rect>& bound) {
  GameObject& object = canvas.gameObject();
  // The objects above a canvas are not interface, but they still carry it.
  Node top;
  top.clip = bound;
  std::vector<const GameObject*> chain;
  for (const GameObject* o = object.parent(); o; o = o->parent())
    chain.push_back(o);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    top.world = top.world.Then(Affine::Local(**it));
  WalkObject(object, top, true, visit);
}

void CollectCanvases(GameObject& object, std::vector<Canvas*>& out) {
  if (!object.activeInHierarchy()) return;
  if (auto* canvas = object.GetComponent<Canvas>(); canvas && canvas->enabled()) {
    out.push_back(canvas);
    return;  // a canvas below it draws with it
  }
  for (std::size_t i = 0; i < object.childCount(); ++i)
    CollectCanvases(*object.child(i), out);
}

template <class H>
H* AsHandler(Component* c) {
  auto* h = dynamic_cast<H*>(c);
  if (!h || !c->isActiveAndEnabled()) return nullptr;
  if constexpr (std::is_same_v<H, DragHandler>) {
    if (!h->AcceptsDrag()) return nullptr;
  }
  return h;
}

template <class H>
GameObject* FindHandlerObject(GameObject* from) {
  for (GameObject* o = from; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      if (AsHandler<H>(c.get())) return o;
    }
  }
  return nullptr;
}

// Calls `call` on every live handler H on `object`. The component list is copied first: a
// handler may add components or switch others off.
template <class H, class Call>
void Send(GameObject* object, const char* what, Call call) {
  if (!object) return;
  const auto components = object->components();
  for (const auto& c : components) {
    H* h = AsHandler<H>(c.get());
    if (!h) continue;
    try {
      call(*h);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "ui: %s handler on %s threw: %s\n", what, object->Path().c_str(),
                   e.what());
    } catch (...) {
      std::fprintf(stderr, "ui: %s handler on %s threw\n", what, object->Path().c_str());
    }
  }
}

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine) {}

UiSystem::~UiSystem() = default;

void UiSystem::Install() {
  if (!stages_.empty()) return;
  stages_.Add(engine_.AddSystem(FrameStage::Pointer, &pointerStage_));
  stages_.Add(engine_.AddSystem(FrameStage::Draw, &drawStage_));
}

void UiSystem::Uninstall() {
  stages_.Clear();
}

void UiSystem::Stage::RunFrameStage(Engine& engine) {
  if (!pointer_) {
    owner_.RebuildDrawList();
    return;
  }
  if (const Input* input = engine.Service<Input>()) {
    owner_.DispatchPointer(*input);
    owner_.focus_.Update(*input);
  }
}

void UiSystem::RunFrameStage(Engine& engine) {
  pointerStage_.RunFrameStage(engine);
  drawStage_.RunFrameStage(engine);
}

const std::vector<Canvas*>& UiSystem::SortedCanvases() const {
  canvases_.clear();
  for (const auto& root : engine_.roots())
    CollectCanvases(*root, canvases_);
  std::stable_sort(canvases_.begin(), canvases_.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  return canvases_;
}

// --- Drawing ---

void UiSystem::SetStripBelow(float height) {
  stripBelow_ = std::isfinite(height) && height > 0 ? height : 0;
}

// While the strip shows, what hangs below the canvas (a pet falling out of the room) stays out
// of it; without one the renderer's letterbox cuts it anyway, at no clipping cost.
std::optional<Rect> UiSystem::BoundOf(const Canvas& canvas) const {
  if (stripBelow_ <= 0 || canvas.inStrip) return std::nullopt;
  return Rect{0, 0, kCanvasSize.x, kCanvasSize.y};
}

void UiSystem::RebuildDrawList() {
  std::size_t count = 0;
  GraphicPlacement placement;
  placement.spriteAspect = spriteAspect_ ? &spriteAspect_ : nullptr;
  auto visit = [&](const Node& node) {
    for (const auto& c : node.object->components()) {
      const auto* graphic = dynamic_cast<const Graphic*>(c.get());
      if (!graphic || !graphic->enabled()) continue;
      placement.localRect = node.rect;
      placement.worldOrigin = node.world.Apply({0, 0});
      placement.worldScale = {std::hypot(node.world.a, node.world.b),
                              std::hypot(node.world.c, node.world.d)};
      // A flipping transform is a rotation of the flipped picture: turn by the angle of the
      // negated x axis, so a pet facing left (scale x -1) stays upright.
      placement.mirrored = node.world.a * node.world.d - node.world.b * node.world.c < 0;
      const float sign = placement.mirrored ? -1.0f : 1.0f;
      placement.worldRotation =
          std::atan2(sign * node.world.b, sign * node.world.a) * 180.0f / std::numbers::pi_v<float>;
      placement.alpha = node.alpha;
      placement.clip = node.clip;
      // The scratch list only grows, so its items' strings keep their buffers from frame to
      // frame.
      if (count == scratch_.size()) scratch_.emplace_back();
      if (graphic->BuildDrawItem(placement, scratch_[count])) ++count;
    }
  };
  for (Canvas* canvas : SortedCanvases())
    WalkCanvas(*canvas, visit, BoundOf(*canvas));
  focus_.AppendRing(scratch_, count);

  const Rect shown{0, -stripBelow_, kCanvasSize.x, kCanvasSize.y + stripBelow_};
  changed_ = shown != list_.shown || count != list_.items.size() ||
             !std::equal(list_.items.begin(), list_.items.end(), scratch_.begin());
  list_.shown = shown;
  if (!changed_) return;
  list_.items.resize(count);
  std::copy(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(count),
            list_.items.begin());
}

// --- Hit testing ---

GameObject* UiSystem::RaycastAt(Vec2 point) const {
  GameObject* top = nullptr;
  auto visit = [&](const Node& node) {
    if (!node.blocksRaycasts) return;
    if (node.clip && !node.clip->Contains(point)) return;
    bool target = false;
    for (const auto& c : node.object->components()) {
      const auto* g = dynamic_cast<const Graphic*>(c.get());
      if (g && g->raycastTarget && g->enabled()) target = true;
    }
    if (!target) return;
    Vec2 local;
    if (node.world.Invert(point, local) && node.rect.Contains(local)) top = node.object;
  };
  // Everything is visited in draw order, so the last hit is the topmost.
  for (Canvas* canvas : SortedCanvases())
    WalkCanvas(*canvas, visit, BoundOf(*canvas));
  return top;
}

std::vector<GameObject*> UiSystem::FocusTargetObjects() const {
  std::vector<GameObject*> out;
  auto visit = [&](const Node& node) {
    for (const auto& c : node.object->components()) {
      if (dynamic_cast<const FocusTarget*>(c.get())) {
        out.push_back(node.object);
        return;
      }
    }
  };
  for (Canvas* canvas : SortedCanvases())
    WalkCanvas(*canvas, visit, BoundOf(*canvas));
  return out;
}

// --- Pointer dispatch ---

PointerEvent UiSystem::MakeEvent(Vec2 position) const {
  PointerEvent e;
  e.position = position;
  e.pressPosition = press_.pressPosition;
  e.delta = position - press_.lastPosition;
  e.pressTarget = press_.hit.get();
  return e;
}

void UiSystem::DispatchPointer(const Input& input) {
  const Vec2 position = input.pointerPosition();
  if (input.pointerDown()) {
    if (press_.active) PointerReleased(press_.lastPosition);  // an up we never saw
    PointerPressed(position);
  }
  if (!press_.active) return;
  if (input.pointerUp() || !input.pointerHeld()) {
    PointerReleased(position);
  } else {
    PointerMoved(position);
  }
}

void UiSystem::PointerPressed(Vec2 position) {
  press_ = {};
  press_.active = true;
  press_.pressPosition = press_.lastPosition = position;
  GameObject* hit = RaycastAt(position);
  if (hit) press_.hit = hit->ref();

  const PointerEvent event = MakeEvent(position);
  if (GameObject* down = FindHandlerObject<PointerDownHandler>(hit)) {
    press_.pressObject = down->ref();
    Send<PointerDownHandler>(down, "pointer down",
                             [&](PointerDownHandler& h) { h.OnPointerDown(event); });
  } else if (GameObject* click = FindHandlerObject<PointerClickHandler>(hit)) {
    press_.pressObject = click->ref();
  }
  if (GameObject* drag = FindHandlerObject<DragHandler>(hit)) {
    Send<DragHandler>(drag, "press", [&](DragHandler& h) { h.OnPressed(event); });
  }
}

void UiSystem::PointerMoved(Vec2 position) {
  if (position == press_.lastPosition) return;
  const PointerEvent event = MakeEvent(position);
  press_.lastPosition = position;

  if (GameObject* drag = press_.dragObject.get()) {
    Send<DragHandler>(drag, "drag", [&](DragHandler& h) { h.OnDrag(event); });
    return;
  }
  if ((position - press_.pressPosition).Length() < dragThreshold) return;
  GameObject* drag = FindHandlerObject<DragHandler>(press_.hit.get());
  if (!drag) return;
  press_.dragObject = drag->ref();
  // A press that turns into a drag of something else lets go of what it pressed (a button in
  // a scroll list stops looking pressed once the list moves).
  if (GameObject* pressed = press_.pressObject.get(); pressed && pressed != drag) {
    Send<PointerUpHandler>(pressed, "pointer up",
                           [&](PointerUpHandler& h) { h.OnPointerUp(event); });
    press_.pressObject.reset();
  }
  Send<DragHandler>(drag, "begin drag", [&](DragHandler& h) { h.OnBeginDrag(event); });
  Send<DragHandler>(drag, "drag", [&](DragHandler& h) { h.OnDrag(event); });
}

void UiSystem::PointerReleased(Vec2 position) {
  PointerMoved(position);
  const PointerEvent event = MakeEvent(position);
  GameObject* pressed = press_.pressObject.get();
  Send<PointerUpHandler>(pressed, "pointer up", [&](PointerUpHandler& h) { h.OnPointerUp(event); });
  if (pressed && !press_.dragObject &&
      FindHandlerObject<PointerClickHandler>(RaycastAt(position)) == pressed) {
    Send<PointerClickHandler>(pressed, "click",
                              [&](PointerClickHandler& h) { h.OnPointerClick(event); });
  }
  if (GameObject* drag = press_.dragObject.get()) {
    Send<DragHandler>(drag, "end drag", [&](DragHandler& h) { h.OnEndDrag(event); });
  }
  press_ = {};
}

// --- Helpers for scripts and the host ---

Vec2 CanvasCenterOf(const GameObject& object) {
  if (const auto* rt = object.GetComponent<RectTransform>()) return rt->WorldCenter();
  if (GameObject* parent = object.parent()) {
    // Parents with rectangles may not have been placed yet this frame.
    if (const auto* prt = parent->GetComponent<RectTransform>()) prt->GetWorldCorners();
  }
  return object.WorldPosition().xy();
}

std::optional<std::string> TextOf(const GameObject& object) {
  for (const auto& c : object.components()) {
    if (const auto* source = dynamic_cast<const TextSource*>(c.get())) return source->text();
  }
  return std::nullopt;
}

}  // namespace engine
