// Scene objects: a named node with an active flag, a local transform, ordered children and
// components. The tree owns its objects; everything else holds raw pointers for the current
// frame only, or Ref<> handles across frames.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class Component;
class Engine;

class GameObject : public std::enable_shared_from_this<GameObject> {
 public:
  GameObject(Engine& engine, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  Engine& engine() const { return *engine_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Local transform (canvas units, degrees counter-clockwise about z).
  Vec3 localPosition;
  Vec3 localScale{1, 1, 1};
  float localRotation = 0;

  // Position of this object's origin in world (canvas) space, through the parents' transforms.
  Vec3 WorldPosition() const;
  // Maps a point from this object's local space to world space.
  Vec2 LocalToWorld(Vec2 p) const;
  Vec2 WorldToLocal(Vec2 p) const;
  // Product of the parents' and own scale, and sum of rotations.
  Vec2 WorldScale() const;
  float WorldRotation() const;

  bool activeSelf() const { return activeSelf_; }
  // Active itself and all its parents, and part of the world (attached).
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs the hooks of the whole subtree that this changes, inside the call.
  void SetActive(bool active);

  GameObject* parent() const { return parent_; }
  // Moves this object under `parent` (nullptr makes it a root of the active scene) at `index`
  // (-1 = last). Activation hooks run if the change activates or deactivates it.
  void SetParent(GameObject* parent, int index = -1);
  std::size_t childCount() const { return children_.size(); }
  GameObject* child(std::size_t i) const { return children_[i].get(); }
  int siblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();

  // Finds a descendant by slash-separated path ("scrollview/area/pet"); inactive ones too.
  GameObject* Find(std::string_view path) const;
  // The slash-separated path from the root ("SceneGame/scrollview/area").
  std::string Path() const;

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_shared<T>(std::forward<A>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  // Takes an already made component (the scene loader builds them by type name).
  Component* AddComponent(std::shared_ptr<Component> component);

  // The first component of type T on this object, active or not.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  // The first T on this object or its descendants, depth-first, this object first; only active
  // objects unless `includeInactive`.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : children_) {
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  Ref<GameObject> ref() { return Ref<GameObject>(weak_from_this()); }
  // Set once Destroy was called; the object goes at the end of the frame.
  bool destroyPending() const { return destroyPending_; }
  bool keptAcrossLoads() const;

  // The scene or template file this object is the root of ("assets/Scenes/SceneGame.json");
  // empty for objects inside a file and for objects made in code. Set by the loader.
  const std::string& sourceFile() const { return sourceFile_; }
  void SetSourceFile(std::string file) { sourceFile_ = std::move(file); }
  // The sourceFile of this object or of its nearest ancestor that has one; empty if none.
  const std::string& DefiningFile() const;
  // The template this object was built from ("Prefabs/Video/YoutubeSlot"), so that
  // Resources::Clone can build it again; empty for objects of a scene file and made in code.
  const std::string& templatePath() const { return templatePath_; }
  void SetTemplatePath(std::string path) { templatePath_ = std::move(path); }

 private:
  friend class Engine;

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (const auto& child : children_)
      child->CollectInChildren<T>(out, includeInactive);
  }

  void AttachComponent(std::shared_ptr<Component> component);
  // Recomputes activeInHierarchy for the subtree and runs activate/deactivate hooks.
  void RefreshActive();
  void Activate();
  void Deactivate();
  const GameObject* Root() const;

  Engine* engine_;
  std::string name_;
  std::string sourceFile_;
  std::string templatePath_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool attached_ = false;  // in the world: a root or under an attached parent
  bool destroyPending_ = false;
  bool kept_ = false;  // roots only: survives scene loads
  GameObject* parent_ = nullptr;
  std::vector<std::shared_ptr<GameObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace engine
