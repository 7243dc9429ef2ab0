// The engine: the object tree of the active scene and the kept objects, the build list and
// scene loading, time, routines, tasks, tweens, services, and the function that runs a frame.
//
// One Engine exists per run (tests make their own). Engine::Current() is the only global in the
// engine; game singletons reach the tree through it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/flow/routine.h"
#include "engine/flow/task.h"
#include "engine/flow/tween.h"

namespace engine {

class Component;

// Work that a higher module (input, interface, animation, drawing) plugs into a frame phase.
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void RunFrameStage(Engine& engine) = 0;
};

enum class FrameStage { Input, Pointer, Animation, Draw, Count };

class Engine {
 public:
  // Builds the scene `name` into the engine (roots via CreateObject); false if it cannot.
  using SceneBuilder = std::function<bool(Engine&, const std::string& name)>;

  Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  // The engine of this run. Aborts if there is none (a programming error, not a player one).
  static Engine& Current();
  static Engine* TryCurrent();

  // --- Objects ---
  // Creates an active object as the last child of `parent`, or as a root of the active scene.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Creates an object outside the world: no hooks run until it is attached with Attach.
  std::shared_ptr<GameObject> CreateDetached(std::string name);
  // Puts a detached object into the world under `parent` (nullptr: a root) at `index`; the
  // subtree's hooks run inside the call.
  GameObject* Attach(std::shared_ptr<GameObject> object, GameObject* parent = nullptr,
                     int index = -1);
  // Destroys the object (and its subtree) at the end of the frame.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // Marks a root (or the root of `object`) to survive scene loads.
  void KeepAcrossLoads(GameObject* object);

  const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
  GameObject* FindRoot(std::string_view name) const;
  // "Root/child/..." from any root, the active scene's and the kept ones.
  GameObject* Find(std::string_view path) const;

  // --- Scenes ---
  void SetBuildList(std::vector<std::string> scenes) { buildList_ = std::move(scenes); }
  const std::vector<std::string>& buildList() const { return buildList_; }
  void SetSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
  // Requests a scene load that happens at the start of the next frame. Unknown names and
  // indexes: one line on stderr, nothing happens. The last request in a frame wins.
  void LoadScene(std::string_view name);
  void LoadScene(int buildIndex);
  // Loads now; for start-up and tests (never from inside a hook).
  bool LoadSceneNow(const std::string& name);
  int activeSceneIndex() const { return activeSceneIndex_; }
  const std::string& activeSceneName() const { return activeSceneName_; }
  Event<const std::string&> OnSceneLoaded;

  // --- Time and flow ---
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  RoutineRunner& routines() { return routines_; }
  TaskScheduler& tasks() { return tasks_; }
  TweenManager& tweens() { return tweens_; }

  // --- Services: one shared instance per type, provided by higher modules ---
  template <class T>
  void Provide(std::shared_ptr<T> service) {
    services_[std::type_index(typeid(T))] = std::move(service);
  }
  template <class T>
  T* Service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // Runs `system` at `stage` every frame, after those added before it. Keep the result as a
  // Connection to have it taken out when that goes (safe after the engine is gone), or take it
  // out with RemoveSystem. A system removed during its stage is not run again in that frame.
  Registration AddSystem(FrameStage stage, FrameSystem* system);
  void RemoveSystem(FrameStage stage, FrameSystem* system);

  // --- The frame ---
  // Runs one frame that took `realSeconds` of wall-clock time, in the documented phase order.
  void RunFrame(double realSeconds);
  bool inFrame() const { return inFrame_; }

  // --- App ---
  // Focus changes (window focus, minimise) reach the game through this event.
  void SetFocus(bool focused);
  bool focused() const { return focused_; }
  Event<bool> OnFocusChanged;
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  Event<> OnQuit;

 private:
  friend class GameObject;
  friend class Component;

  void RunSystems(FrameStage stage);
  void ApplyPendingSceneLoad();
  void RunFirstFrameHooks();
  void RunFrameHooks();
  void CollectFrameComponents(GameObject& object);
  void RunPendingDestroys();
  // Runs the deactivate and destroy hooks of a subtree and frees it.
  void DestroyNow(GameObject* object);
  void QueueFirstFrame(Component* component);
  void DetachFromParent(GameObject* object);

  Time time_;
  RoutineRunner routines_;
  TaskScheduler tasks_;
  TweenManager tweens_;

  std::vector<std::shared_ptr<GameObject>> roots_;
  std::vector<std::weak_ptr<GameObject>> pendingDestroy_;
  std::vector<std::weak_ptr<Component>> pendingComponentDestroy_;
  std::vector<std::weak_ptr<Component>> pendingFirstFrame_;
  std::vector<Component*> frameScratch_;

  std::vector<std::string> buildList_;
  SceneBuilder sceneBuilder_;
  std::optional<std::string> pendingScene_;
  std::string activeSceneName_;
  int activeSceneIndex_ = -1;

  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
  std::array<std::vector<FrameSystem*>, static_cast<std::size_t>(FrameStage::Count)> systems_;

  // Expires when the engine goes: connections to its systems then have nothing to undo.
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);

  bool inFrame_ = false;
  bool focused_ = true;
  bool quitRequested_ = false;
};

}  // namespace engine
