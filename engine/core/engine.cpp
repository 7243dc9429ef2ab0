#include "engine/core/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/component.h"

namespace engine {

namespace {
Engine* g_current = nullptr;  // the host's engine: the one global of the engine layer
}

Engine::Engine() {
  tasks_.SetClock(time_);
  if (!g_current) g_current = this;
}

Engine::~Engine() {
  alive_.reset();
  // Tear the world down with hooks while services and the flow runners still exist.
  auto roots = roots_;
  for (auto& r : roots)
    DestroyNow(r.get());
  roots_.clear();
  // Services (some of them frame systems) go while the rest of the engine is still whole.
  for (auto& stage : systems_)
    stage.clear();
  services_.clear();
  if (g_current == this) g_current = nullptr;
}

Engine& Engine::Current() {
  if (!g_current) {
    std::fprintf(stderr, "core: no engine is running\n");
    std::abort();
  }
  return *g_current;
}

Engine* Engine::TryCurrent() {
  return g_current;
}

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
  return Attach(CreateDetached(std::move(name)), parent);
}

std::shared_ptr<GameObject> Engine::CreateDetached(std::string name) {
  return std::make_shared<GameObject>(*this, std::move(name));
}

GameObject* Engine::Attach(std::shared_ptr<GameObject> object, GameObject* parent, int index) {
  GameObject* raw = object.get();
  if (!raw) return nullptr;
  // SetParent takes the object from wherever it is; a detached object is held only by `object`.
  raw->SetParent(parent, index);
  return raw;
}

void Engine::DetachFromParent(GameObject* object) {
  auto& list = object->parent_ ? object->parent_->children_ : roots_;
  auto it =
      std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.get() == object; });
  if (it != list.end()) list.erase(it);
  object->parent_ = nullptr;
}

void Engine::Destroy(GameObject* object) {
  if (!object || object->destroyPending_) return;
  object->destroyPending_ = true;
  pendingDestroy_.push_back(object->weak_from_this());
}

void Engine::Destroy(Component* component) {
  if (!component || component->destroyed_) return;
  pendingComponentDestroy_.push_back(component->weak_from_this());
}

void Engine::KeepAcrossLoads(GameObject* object) {
  if (!object) return;
  while (object->parent_)
    object = object->parent_;
  object->kept_ = true;
}

GameObject* Engine::FindRoot(std::string_view name) const {
  for (const auto& r : roots_) {
    if (r->name_ == name) return r.get();
  }
  return nullptr;
}

GameObject* Engine::Find(std::string_view path) const {
  const auto slash = path.find('/');
  GameObject* root = FindRoot(path.substr(0, slash));
  if (!root || slash == std::string_view::npos) return root;
  return root->Find(path.substr(slash + 1));
}

void Engine::LoadScene(std::string_view name) {
  if (std::find(buildList_.begin(), buildList_.end(), name) == buildList_.end()) {
    std::fprintf(stderr, "core: no scene named '%.*s' in the build list\n",
                 static_cast<int>(name.size()), name.data());
    return;
  }
  pendingScene_ = std::string(name);
}

void Engine::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    std::fprintf(stderr, "core: no scene at build index %d\n", buildIndex);
    return;
  }
  pendingScene_ = buildList_[buildIndex];
}

bool Engine::LoadSceneNow(const std::string& name) {
  const auto it = std::find(buildList_.begin(), buildList_.end(), name);
  if (it == buildList_.end()) {
    std::fprintf(stderr, "core: no scene named '%s' in the build list\n", name.c_str());
    return false;
  }
  auto roots = roots_;
  for (auto& r : roots) {
    if (!r->kept_) DestroyNow(r.get());
  }
  activeSceneName_ = name;
  activeSceneIndex_ = static_cast<int>(it - buildList_.begin());
  const bool built = !sceneBuilder_ || sceneBuilder_(*this, name);
  if (!built) std::fprintf(stderr, "core: scene '%s' could not be built\n", name.c_str());
  OnSceneLoaded.Raise(name);
  return built;
}

Registration Engine::AddSystem(FrameStage stage, FrameSystem* system) {
  systems_[static_cast<std::size_t>(stage)].push_back(system);
  return Registration(alive_, [this, stage, system] { RemoveSystem(stage, system); });
}

void Engine::RemoveSystem(FrameStage stage, FrameSystem* system) {
  auto& list = systems_[static_cast<std::size_t>(stage)];
  std::erase(list, system);
}

void Engine::RunSystems(FrameStage stage) {
  // A snapshot, so systems may come and go during the stage; one taken out since is skipped,
  // as it may already be freed.
  const auto& live = systems_[static_cast<std::size_t>(stage)];
  const auto list = live;
  for (FrameSystem* s : list) {
    if (std::find(live.begin(), live.end(), s) != live.end()) s->RunFrameStage(*this);
  }
}

void Engine::SetFocus(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  OnFocusChanged.Raise(focused);
}

void Engine::RunFrame(double realSeconds) {
  inFrame_ = true;
  time_.Advance(realSeconds);
  RunSystems(FrameStage::Input);    // 1. input, focus changes
  ApplyPendingSceneLoad();          // 2. a scene load requested last frame
  RunFirstFrameHooks();             // 3. first-frame hooks
  RunSystems(FrameStage::Pointer);  // 4. pointer events to the interface
  RunFrameHooks();                  // 5. per-frame hooks, tree order
  routines_.Resume(time_);          // 6. routines and tasks whose wait is over
  tasks_.Resume(time_);
  RunSystems(FrameStage::Animation);  // 7. animation players and their clip events
  tweens_.Advance(time_);             // 8. tweens
  RunSystems(FrameStage::Draw);       // 9. drawing
  routines_.ResumeEndOfFrame(time_);  // 10. end-of-frame waits
  tasks_.ResumeEndOfFrame(time_);
  RunPendingDestroys();  // 11. deferred destroys
  inFrame_ = false;
}

void Engine::ApplyPendingSceneLoad() {
  if (!pendingScene_) return;
  const std::string name = std::move(*pendingScene_);
  pendingScene_.reset();
  LoadSceneNow(name);
}

void Engine::QueueFirstFrame(Component* component) {
  component->firstFrameQueued_ = true;
  pendingFirstFrame_.push_back(component->weak_from_this());
}

void Engine::RunFirstFrameHooks() {
  // First-frame hooks may activate more components; they get theirs in this frame too.
  for (int round = 0; round < 16 && !pendingFirstFrame_.empty(); ++round) {
    auto batch = std::move(pendingFirstFrame_);
    pendingFirstFrame_.clear();
    for (auto& weak : batch) {
      auto c = weak.lock();
      if (!c) continue;
      c->firstFrameQueued_ = false;
      if (!c->live_ || c->firstFrameDone_) continue;  // requeued when activated again
      c->firstFrameDone_ = true;
      c->OnFirstFrame();
    }
  }
}

void Engine::CollectFrameComponents(GameObject& object) {
  if (!object.activeInHierarchy_) return;
  for (const auto& c : object.components_) {
    if (c->live_ && c->firstFrameDone_) frameScratch_.push_back(c.get());
  }
  for (const auto& child : object.children_)
    CollectFrameComponents(*child);
}

void Engine::RunFrameHooks() {
  // Nothing is freed before the end of the frame, so the raw pointers stay valid; a component
  // switched off by an earlier one is skipped.
  frameScratch_.clear();
  for (const auto& r : roots_)
    CollectFrameComponents(*r);
  auto list = std::move(frameScratch_);
  for (Component* c : list) {
    if (c->live_) c->OnFrame();
  }
  frameScratch_ = std::move(list);
  frameScratch_.clear();
}

void Engine::RunPendingDestroys() {
  // Destroy hooks may destroy more; those go in the same frame.
  for (int round = 0; round < 16; ++round) {
    if (pendingDestroy_.empty() && pendingComponentDestroy_.empty()) break;
    auto components = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (auto& weak : components) {
      auto c = weak.lock();
      if (!c || c->destroyed_) continue;
      GameObject* owner = c->object_;
      c->destroyed_ = true;
      if (c->live_) {
        c->live_ = false;
        c->OnDeactivated();
      }
      routines_.StopAll(c.get());
      if (c->created_) c->OnDestroyed();
      std::erase(owner->components_, c);
    }
    auto objects = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& weak : objects) {
      if (auto o = weak.lock()) DestroyNow(o.get());
    }
  }
}

void Engine::DestroyNow(GameObject* object) {
  auto keep = object->shared_from_this();
  object->destroyPending_ = true;
  // Leave the world first: the subtree's deactivate hooks and routine stops run here.
  DetachFromParent(object);
  std::vector<GameObject*> subtree{object};
  for (std::size_t i = 0; i < subtree.size(); ++i) {
    subtree[i]->attached_ = false;
    for (auto& c : subtree[i]->children_)
      subtree.push_back(c.get());
  }
  object->RefreshActive();
  for (GameObject* o : subtree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      auto c = o->components_[i];
      routines_.StopAll(c.get());
      c->RunDestroyed();
    }
  }
  // `keep` goes out of scope here: the subtree is freed and every Ref to it reads empty.
}

}  // namespace engine
