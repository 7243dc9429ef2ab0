/*
 * Works out transforms on demand by walking the parent links, but caches the active state in each
 * node and pushes changes down the tree. SetActive and SetParent change what that state depends
 * on, then RefreshActive compares the wanted state with the cached one and, if they differ, runs
 * Activate or Deactivate, which update the components first and the children after. Hooks run
 * inside these calls, so the lists can change during a loop.
 */
#include "engine/core/game_object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace engine {

namespace {

Vec2 Rotate(Vec2 p, float degrees) {
  if (degrees == 0) return p;
  const float r = degrees * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(r);
  const float s = std::sin(r);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

}  // namespace

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)) {}

GameObject::~GameObject() = default;

Vec2 GameObject::LocalToWorld(Vec2 p) const {
  for (const GameObject* o = this; o; o = o->parent_) {
    // Scale, then rotate, then move, one level at a time: with scale 2, rotation 90 and position
    // (10, 0), the point (1, 0) becomes (2, 0), about (0, 2), then about (10, 2).
    p = Rotate({p.x * o->localScale.x, p.y * o->localScale.y}, o->localRotation);
    p = p + o->localPosition.xy();
  }
  return p;
}

Vec2 GameObject::WorldToLocal(Vec2 p) const {
  std::vector<const GameObject*> chain;
  for (const GameObject* o = this; o; o = o->parent_)
    chain.push_back(o);
  // Undoes the levels from the root down, each in reverse order: move, rotate, scale. A zero scale
  // has no inverse, so that axis reads 0 instead of being divided.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const GameObject* o = *it;
    p = Rotate(p - o->localPosition.xy(), -o->localRotation);
    p = {o->localScale.x != 0 ? p.x / o->localScale.x : 0,
         o->localScale.y != 0 ? p.y / o->localScale.y : 0};
  }
  return p;
}

Vec3 GameObject::WorldPosition() const {
  // localPosition is already in the parent's space, so the walk starts at the parent; z passes
  // through without the parents' offsets.
  const Vec2 p = parent_ ? parent_->LocalToWorld(localPosition.xy()) : localPosition.xy();
  return {p.x, p.y, localPosition.z};
}

Vec2 GameObject::WorldScale() const {
  Vec2 s{1, 1};
  for (const GameObject* o = this; o; o = o->parent_)
    s = {s.x * o->localScale.x, s.y * o->localScale.y};
  return s;
}

float GameObject::WorldRotation() const {
  float r = 0;
  for (const GameObject* o = this; o; o = o->parent_)
    r += o->localRotation;
  return r;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

void GameObject::RefreshActive() {
  const bool should = attached_ && activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  // Ends the descent where nothing changes, such as at a child whose own flag keeps it off while
  // its parent comes on.
  if (should == activeInHierarchy_) return;
  if (should) {
    Activate();
  } else {
    Deactivate();
  }
}

void GameObject::Activate() {
  // Set before the loops, because each child's RefreshActive reads this flag from its parent.
  activeInHierarchy_ = true;
  // Hooks may add components or children, or switch this object off again: re-read each time.
  for (std::size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
    auto keep = components_[i];
    keep->UpdateLiveState();
  }
  for (std::size_t i = 0; i < children_.size() && activeInHierarchy_; ++i) {
    auto keep = children_[i];
    keep->RefreshActive();
  }
}

void GameObject::Deactivate() {
  activeInHierarchy_ = false;
  // Stops once a hook has switched the object on again, so the rest is not visited for a state
  // that no longer holds.
  for (std::size_t i = 0; i < components_.size() && !activeInHierarchy_; ++i) {
    auto keep = components_[i];
    keep->UpdateLiveState();
  }
  for (std::size_t i = 0; i < children_.size() && !activeInHierarchy_; ++i) {
    auto keep = children_[i];
    keep->RefreshActive();
  }
}

void GameObject::SetParent(GameObject* parent, int index) {
  // Starts at the new parent itself, so an object cannot become its own parent either; a cycle
  // would make the parent walks endless.
  for (const GameObject* p = parent; p; p = p->parent_) {
    if (p == this) {
      std::fprintf(stderr, "core: cannot put '%s' under its own descendant\n", name_.c_str());
      return;
    }
  }
  auto self = shared_from_this();
  engine_->DetachFromParent(this);
  parent_ = parent;
  auto& list = parent ? parent->children_ : engine_->roots_;
  // Worked out after the detach, which may change this same list; an index out of range appends.
  const auto at =
      (index < 0 || index > static_cast<int>(list.size())) ? list.end() : list.begin() + index;
  list.insert(at, self);
  const bool attached = parent ? parent->attached_ : true;
  // Attachment is a property of the whole subtree.
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->attached_ = attached;
    for (auto& c : o->children_)
      stack.push_back(c.get());
  }
  if (parent) kept_ = false;
  // Comes last because it reads the new parent and the attached flags set above, the descendants'
  // included.
  RefreshActive();
}

int GameObject::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : engine_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

void GameObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : engine_->roots_;
  const int from = siblingIndex();
  if (from < 0) return;
  // The index is the final position: moving A to 2 in A B C D leaves B C D, then gives B C A D.
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  auto self = list[from];
  list.erase(list.begin() + from);
  list.insert(list.begin() + index, std::move(self));
}

void GameObject::SetAsLastSibling() {
  SetSiblingIndex(std::numeric_limits<int>::max());
}
void GameObject::SetAsFirstSibling() {
  SetSiblingIndex(0);
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* current = this;
  while (!path.empty() && current) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "a//b" finds the same object as "a/b", and an empty path gives
    // this object.
    if (part.empty()) continue;
    const GameObject* next = nullptr;
    for (const auto& c : current->children_) {
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    }
    current = next;
  }
  return const_cast<GameObject*>(current);
}

std::string GameObject::Path() const {
  std::string path = name_;
  for (const GameObject* p = parent_; p; p = p->parent_)
    path = p->name_ + "/" + path;
  return path;
}

const GameObject* GameObject::Root() const {
  const GameObject* o = this;
  while (o->parent_)
    o = o->parent_;
  return o;
}

bool GameObject::keptAcrossLoads() const {
  return Root()->kept_;
}

Component* GameObject::AddComponent(std::shared_ptr<Component> component) {
  Component* raw = component.get();
  AttachComponent(std::move(component));
  return raw;
}

void GameObject::AttachComponent(std::shared_ptr<Component> component) {
  component->object_ = this;
  components_.push_back(component);
  if (activeInHierarchy_) component->UpdateLiveState();
}

const std::string& GameObject::DefiningFile() const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (!o->sourceFile_.empty()) return o->sourceFile_;
  }
  // The walk found no file, so this string is empty; returning the member avoids a reference to a
  // temporary.
  return sourceFile_;
}

}  // namespace engine
