#include "engine/ui/keyboard_focus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/ui/focus_target.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

constexpr std::size_t kHistory = 8;
// The corner art's box over its quarter ring: 103 units of art for a radius of 100.
constexpr float kCornerOverlap = 1.03f;

// The live FocusTargets on `object`, in component order.
std::vector<FocusTarget*> TargetsOf(GameObject* object) {
  std::vector<FocusTarget*> out;
  if (!object || !object->activeInHierarchy()) return out;
  for (const auto& c : object->components()) {
    auto* target = dynamic_cast<FocusTarget*>(c.get());
    if (target && c->isActiveAndEnabled()) out.push_back(target);
  }
  return out;
}

bool Within(const GameObject* object, const GameObject* ancestor) {
  for (; object; object = object->parent()) {
    if (object == ancestor) return true;
  }
  return false;
}

Rect Union(const Rect& a, const Rect& b) {
  const float x0 = std::min(a.x, b.x);
  const float y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

// The control's rectangle; a plain object (a ball whose picture is its child) is the bounds of
// its active children's rectangles.
Rect WorldRectOf(const GameObject& object) {
  if (const auto* rt = object.GetComponent<RectTransform>()) return rt->WorldRect();
  std::optional<Rect> bounds;
  for (std::size_t i = 0; i < object.childCount(); ++i) {
    const GameObject& child = *object.child(i);
    const auto* rt = child.activeSelf() ? child.GetComponent<RectTransform>() : nullptr;
    if (!rt) continue;
    bounds = bounds ? Union(*bounds, rt->WorldRect()) : rt->WorldRect();
  }
  if (bounds) return *bounds;
  const Vec2 c = CanvasCenterOf(object);
  return {c.x, c.y, 0, 0};
}

// The nearest enabled scroll view above `object`, or nullptr.
ScrollView* ListAround(const GameObject& object) {
  for (GameObject* o = object.parent(); o; o = o->parent()) {
    if (auto* list = o->GetComponent<ScrollView>(); list && list->isActiveAndEnabled()) return list;
  }
  return nullptr;
}

}  // namespace

bool KeyboardFocus::CanFocus(GameObject* object, bool strict) const {
  const auto targets = TargetsOf(object);
  const auto accepting = std::find_if(targets.begin(), targets.end(),
                                      [](const FocusTarget* t) { return t->AcceptsFocus(); });
  if (accepting == targets.end()) return false;
  if (!(*accepting)->MustBeReachable()) return !strict;
  const Vec2 centre = CanvasCenterOf(*object);
  const GameObject* hit = ui_.RaycastAt(centre);
  if (hit && Within(hit, object)) return true;
  // Scrolled out of its list's view: reachable when the list is, since focusing it scrolls it
  // into view.
  if (const ScrollView* list = ListAround(*object);
      list && !list->ViewportWorldRect().Contains(centre)) {
    const GameObject* inView = ui_.RaycastAt(list->ViewportWorldRect().Center());
    return inView && Within(inView, &list->gameObject());
  }
  return !hit && !strict;
}

std::vector<GameObject*> KeyboardFocus::Candidates() const {
  struct Entry {
    GameObject* object;
    Rect rect;
    int row = 0;
  };
  std::vector<Entry> entries;
  for (GameObject* object : ui_.FocusTargetObjects()) {
    if (CanFocus(object, true)) entries.push_back({object, WorldRectOf(*object)});
  }
  // Rows top to bottom: a control starts a new row once its centre is more than half the row's
  // first control's height below that control's centre.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.rect.Center().y > b.rect.Center().y;
  });
  int row = -1;
  float rowY = 0;
  float rowHalf = 0;
  for (Entry& e : entries) {
    if (row < 0 || rowY - e.rect.Center().y > rowHalf) {
      ++row;
      rowY = e.rect.Center().y;
      rowHalf = std::max(e.rect.h / 2, 1.0f);
    }
    e.row = row;
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.row != b.row) return a.row < b.row;
    return a.rect.Center().x < b.rect.Center().x;
  });
  std::vector<GameObject*> out;
  out.reserve(entries.size());
  for (const Entry& e : entries)
    out.push_back(e.object);
  return out;
}

KeyboardFocus::Action KeyboardFocus::ActionFor(const Input& input) const {
  struct Binding {
    const char* key;
    Action action;
  };
  static constexpr Binding kBindings[] = {
      {"tab", Action::Next},      {"shift+tab", Action::Previous}, {"up", Action::Up},
      {"down", Action::Down},     {"left", Action::Left},          {"right", Action::Right},
      {"return", Action::Submit}, {"space", Action::Submit},       {"keypad enter", Action::Submit},
  };
  if (input.keysPressed().empty()) return Action::None;
  const auto targets = TargetsOf(focused_.get());
  for (const std::string& key : input.keysPressed()) {
    const bool claimed = std::any_of(targets.begin(), targets.end(),
                                     [&](const FocusTarget* t) { return t->ClaimsKey(key); });
    if (claimed) continue;
    for (const Binding& b : kBindings) {
      if (key == b.key) return b.action;
    }
  }
  return Action::None;
}

GameObject* KeyboardFocus::Fallback(bool last) const {
  for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
    if (CanFocus(it->get(), true)) return it->get();
  }
  const auto candidates = Candidates();
  if (candidates.empty()) return nullptr;
  return last ? candidates.back() : candidates.front();
}

GameObject* KeyboardFocus::Neighbour(GameObject* from, Vec2 direction) const {
  const Vec2 origin = WorldRectOf(*from).Center();
  const ScrollView* list = ListAround(*from);
  const std::vector<GameObject*> candidates = Candidates();
  // Within its list first: the next item lies below the view until it is scrolled to, where a
  // button under the list may look nearer.
  for (const bool sameList : {true, false}) {
    if (sameList && !list) continue;
    GameObject* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (GameObject* candidate : candidates) {
      if (candidate == from || (sameList && ListAround(*candidate) != list)) continue;
      const Vec2 d = WorldRectOf(*candidate).Center() - origin;
      const float along = d.x * direction.x + d.y * direction.y;
      if (along <= 1) continue;  // not ahead in that direction
      const float across = std::fabs(d.x * direction.y - d.y * direction.x);
      // Straight ahead wins over a nearer control far off to the side.
      const float score = along + 2 * across;
      if (score < bestScore) {
        bestScore = score;
        best = candidate;
      }
    }
    if (best) return best;
  }
  return nullptr;
}

void KeyboardFocus::MoveTo(GameObject* object) {
  GameObject* old = focused_.get();
  if (object == old) return;
  if (old) {
    std::erase_if(history_, [old](const Ref<GameObject>& r) { return r.get() == old || !r; });
    history_.push_back(old->ref());
    if (history_.size() > kHistory) history_.erase(history_.begin());
  }
  focused_ = object ? object->ref() : Ref<GameObject>();
  handedOver_ = false;
  if (object) {
    if (ScrollView* list = ListAround(*object)) list->ScrollToShow(WorldRectOf(*object));
  }
  // Each side hears it once; a handler may move the focus again.
  for (FocusTarget* t : TargetsOf(old))
    t->OnFocusChanged(false);
  for (FocusTarget* t : TargetsOf(object))
    t->OnFocusChanged(true);
}

void KeyboardFocus::Focus(GameObject* object) {
  MoveTo(object);
  handedOver_ = object != nullptr;
}

void KeyboardFocus::Update(const Input& input) {
  if (input.pointerDown()) visible_ = false;
  const Action action = ActionFor(input);
  // Nobody using keys: nothing to check, so a tapping player pays nothing for the focus.
  if (action == Action::None && !visible_) return;

  GameObject* current = focused_.get();
  if (!CanFocus(current, false)) {
    // Gone or covered: back to where the player was before, or to the start.
    current = Fallback(action == Action::Previous);
    MoveTo(current);
    if (action != Action::None) visible_ = true;
    return;
  }
  if (action == Action::None) return;
  if (!visible_) {
    // The first key after the pointer only shows where the focus is, unless the game handed
    // the focus to something played with keys: Space hits the ball at once.
    visible_ = true;
    if (action != Action::Submit || !handedOver_) return;
  }

  switch (action) {
    case Action::Next:
    case Action::Previous: {
      const auto candidates = Candidates();
      if (candidates.empty()) return;
      auto it = std::find(candidates.begin(), candidates.end(), current);
      const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(candidates.size());
      std::ptrdiff_t i = it == candidates.end() ? -1 : it - candidates.begin();
      i = action == Action::Next ? (i + 1) % n : (i <= 0 ? n - 1 : i - 1);
      MoveTo(candidates[static_cast<std::size_t>(i)]);
      break;
    }
    case Action::Up:
    case Action::Down:
    case Action::Left:
    case Action::Right: {
      const Vec2 direction = action == Action::Up     ? Vec2{0, 1}
                             : action == Action::Down ? Vec2{0, -1}
                             : action == Action::Left ? Vec2{-1, 0}
                                                      : Vec2{1, 0};
      if (GameObject* next = Neighbour(current, direction)) MoveTo(next);
      break;
    }
    case Action::Submit:
      for (FocusTarget* t : TargetsOf(current)) {
        if (!t->AcceptsFocus()) continue;
        t->OnSubmit();
        break;
      }
      break;
    case Action::None:
      break;
  }
}

void KeyboardFocus::AppendRing(std::vector<DrawItem>& items, std::size_t& count) const {
  GameObject* object = focused_.get();
  if (!visible_ || !object || !object->activeInHierarchy()) return;
  const Rect r = WorldRectOf(*object);
  // The band's inner edge runs `margin` outside the control; its corners are quarter rings.
  const Rect inner{r.x - ring_.margin, r.y - ring_.margin, r.w + 2 * ring_.margin,
                   r.h + 2 * ring_.margin};
  const float radius = std::min(std::min(inner.w, inner.h) / 2, ring_.maxRadius);
  const float band = radius * ring_.band;
  const Rect outer{inner.x - band, inner.y - band, inner.w + 2 * band, inner.h + 2 * band};
  const float corner = radius + band;

  auto add = [&](const std::string& art, Rect rect, float rotation) {
    if (rect.w <= 0 || rect.h <= 0) return;
    if (count == items.size()) items.emplace_back();
    DrawItem& item = items[count++];
    item = DrawItem{};
    item.kind = DrawItem::Kind::Sprite;
    item.source = art;
    item.rect = rect;
    item.rotation = rotation;
  };
  const float left = outer.x;
  const float right = outer.x + outer.w;
  const float bottom = outer.y;
  const float top = outer.y + outer.h;
  // Edges first: the art lies lengthwise; the sides are turned a quarter about their centres.
  const float across = outer.w - 2 * corner;
  const float along = outer.h - 2 * corner;
  add(ring_.edgeArt, {left + corner, top - band, across, band}, 0);
  add(ring_.edgeArt, {left + corner, bottom, across, band}, 180);
  const float midY = bottom + outer.h / 2;
  add(ring_.edgeArt, {left + band / 2 - along / 2, midY - band / 2, along, band}, 90);
  add(ring_.edgeArt, {right - band / 2 - along / 2, midY - band / 2, along, band}, -90);
  // Corners over them: the art is the top-left one, its box a little larger than the quarter
  // (kCornerOverlap), and the others turn it (counter-clockwise degrees).
  const float box = corner * kCornerOverlap;
  add(ring_.cornerArt, {left, top - box, box, box}, 0);
  add(ring_.cornerArt, {right - box, top - box, box, box}, -90);
  add(ring_.cornerArt, {right - box, bottom, box, box}, 180);
  add(ring_.cornerArt, {left, bottom, box, box}, 90);
}

}  // namespace engine
