/*
 * Checks the life of objects and components through the order of their hooks. Recorder components
 * append each hook to one log, and Take empties it, so an expectation sees only what happened
 * since the previous Take. The rules covered are that activation hooks run inside the call that
 * causes them, first-frame and per-frame hooks run inside RunFrame, and destruction and scene
 * loads wait for their point in a frame. Lookup by path, sibling order, transforms and scene
 * switching are tested on the same fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

// Records its hooks as "<object>.<hook>" into a shared log.
class Recorder : public Component {
 public:
  explicit Recorder(std::vector<std::string>* log) : log_(log) {}
  std::function<void()> onActivated;
  // Runs after "frame" is logged, so hooks it sets off, such as those of a new object, come later
  // in the log.
  std::function<void()> onFrame;

 protected:
  void OnCreated() override { Log("created"); }
  void OnActivated() override {
    Log("activated");
    if (onActivated) onActivated();
  }
  void OnFirstFrame() override { Log("first"); }
  void OnFrame() override {
    Log("frame");
    if (onFrame) onFrame();
  }
  void OnDeactivated() override { Log("deactivated"); }
  void OnDestroyed() override { Log("destroyed"); }

 private:
  // Asks the object for its name at each hook, so the object must still be reachable while
  // OnDestroyed runs.
  void Log(const char* hook) { log_->push_back(gameObject().name() + "." + hook); }
  std::vector<std::string>* log_;
};

class ObjectTest : public ::testing::Test {
 protected:
  void Frame() { engine.RunFrame(1.0 / 60); }
  // Returns the entries so far and leaves the log empty. Tests also call it just to drop setup
  // hooks they are not interested in.
  std::vector<std::string> Take() { return std::exchange(log, {}); }

  std::vector<std::string> log;  // outlives the engine, whose teardown still logs hooks
  Engine engine;
};

using Log = std::vector<std::string>;

TEST_F(ObjectTest, ActivatingASubtreeRunsAllItsHooksInsideTheCallInTreeOrder) {
  // Built detached and switched off before it joins the tree, so nothing added below it becomes
  // active early.
  auto root = engine.CreateDetached("root");
  root->SetActive(false);
  engine.Attach(root);
  GameObject* a = engine.CreateObject("a", root.get());
  GameObject* b = engine.CreateObject("b", a);
  GameObject* c = engine.CreateObject("c", root.get());
  for (GameObject* o : {root.get(), a, b, c})
    o->AddComponent<Recorder>(&log);
  // Even OnCreated waits until the object is active for the first time.
  EXPECT_TRUE(Take().empty());

  root->SetActive(true);
  // Depth first: b, the child of a, comes before a's sibling c, and each object finishes created
  // and activated before the next one begins.
  EXPECT_EQ(Take(), (Log{"root.created", "root.activated", "a.created", "a.activated", "b.created",
                         "b.activated", "c.created", "c.activated"}));

  a->SetActive(false);
  // b keeps its own active setting but follows its parent, so it gets the hook too.
  EXPECT_EQ(Take(), (Log{"a.deactivated", "b.deactivated"}));
  a->SetActive(true);  // created runs once only
  EXPECT_EQ(Take(), (Log{"a.activated", "b.activated"}));
}

TEST_F(ObjectTest, FirstFrameRunsOnceBeforeTheFirstFrameHook) {
  GameObject* o = engine.CreateObject("o");
  o->AddComponent<Recorder>(&log);
  // Drops created and activated, which ran inside AddComponent because the object was already
  // active.
  Take();
  Frame();
  EXPECT_EQ(Take(), (Log{"o.first", "o.frame"}));
  Frame();
  EXPECT_EQ(Take(), (Log{"o.frame"}));
}

TEST_F(ObjectTest, ObjectCreatedDuringAFrameStartsTheNextFrame) {
  GameObject* spawner = engine.CreateObject("spawner");
  auto* rec = spawner->AddComponent<Recorder>(&log);
  bool spawned = false;
  rec->onFrame = [&] {
    // Without this guard a new object would be made every frame.
    if (spawned) return;
    spawned = true;
    engine.CreateObject("late")->AddComponent<Recorder>(&log);
  };
  Take();
  Frame();
  // The object is created and activated inside the spawner's frame hook, but the first-frame step
  // of this frame is already over, so it gets neither first nor frame yet.
  EXPECT_EQ(Take(), (Log{"spawner.first", "spawner.frame", "late.created", "late.activated"}));
  Frame();
  // First-frame hooks of all objects run before any per-frame hook, so late.first comes ahead of
  // spawner.frame although the spawner is older.
  EXPECT_EQ(Take(), (Log{"late.first", "spawner.frame", "late.frame"}));
}

TEST_F(ObjectTest, DisabledComponentIsDeactivatedAndGetsNoFrames) {
  GameObject* o = engine.CreateObject("o");
  auto* rec = o->AddComponent<Recorder>(&log);
  Frame();
  Take();
  rec->SetEnabled(false);
  EXPECT_EQ(Take(), (Log{"o.deactivated"}));
  Frame();
  EXPECT_TRUE(Take().empty());
  // Switching off a component leaves its object active.
  EXPECT_TRUE(o->activeInHierarchy());
}

TEST_F(ObjectTest, DestroyIsDeferredAndHandlesReadEmptyAfterwards) {
  GameObject* parent = engine.CreateObject("parent");
  GameObject* child = engine.CreateObject("child", parent);
  // Only the child records, so its hooks show that destroying the parent takes the subtree along.
  child->AddComponent<Recorder>(&log);
  Ref<GameObject> parentRef = parent->ref();
  Ref<Recorder> recRef = child->GetComponent<Recorder>()->ref<Recorder>();
  Frame();
  Take();

  engine.Destroy(parent);
  EXPECT_TRUE(parentRef);  // still there until the end of the frame
  Frame();
  // The doomed child still gets its per-frame hook, since destruction comes at the end of the
  // frame, and it is deactivated before it is destroyed.
  EXPECT_EQ(Take(), (Log{"child.frame", "child.deactivated", "child.destroyed"}));
  EXPECT_FALSE(parentRef);
  // A Ref to a destroyed object or component reads as null instead of dangling.
  EXPECT_EQ(parentRef.get(), nullptr);
  EXPECT_EQ(recRef.get(), nullptr);
  EXPECT_EQ(engine.FindRoot("parent"), nullptr);
}

TEST_F(ObjectTest, FindByPathIncludesInactiveChildren) {
  GameObject* root = engine.CreateObject("SceneGame");
  GameObject* area = engine.CreateObject("area", engine.CreateObject("scrollview", root));
  GameObject* pet = engine.CreateObject("pet", area);
  area->SetActive(false);
  // A path given to an object starts below it, while engine.Find on the next line expects the
  // root's name first.
  EXPECT_EQ(root->Find("scrollview/area/pet"), pet);
  EXPECT_EQ(engine.Find("SceneGame/scrollview/area"), area);
  EXPECT_EQ(root->Find("scrollview/missing"), nullptr);
  // Includes the root's name, so the result has the form engine.Find takes.
  EXPECT_EQ(pet->Path(), "SceneGame/scrollview/area/pet");
}

TEST_F(ObjectTest, SiblingOrderAndMoveToLast) {
  GameObject* root = engine.CreateObject("root");
  GameObject* a = engine.CreateObject("a", root);
  GameObject* b = engine.CreateObject("b", root);
  GameObject* c = engine.CreateObject("c", root);
  // The order goes from a, b, c to b, c, a.
  a->SetAsLastSibling();
  EXPECT_EQ(root->child(0), b);
  EXPECT_EQ(root->child(2), a);
  // Now c, b, a: moving c to the front pushes b from 0 to 1.
  c->SetSiblingIndex(0);
  EXPECT_EQ(b->siblingIndex(), 1);
  EXPECT_EQ(c->siblingIndex(), 0);
}

TEST_F(ObjectTest, ReparentingUnderAnInactiveParentDeactivates) {
  GameObject* off = engine.CreateObject("off");
  off->SetActive(false);
  GameObject* o = engine.CreateObject("o");
  o->AddComponent<Recorder>(&log);
  Take();
  o->SetParent(off);
  // The hook runs inside SetParent, without waiting for a frame.
  EXPECT_EQ(Take(), (Log{"o.deactivated"}));
  EXPECT_FALSE(o->activeInHierarchy());
  EXPECT_EQ(off->child(0), o);
}

TEST_F(ObjectTest, WorldTransformComposesParents) {
  GameObject* parent = engine.CreateObject("p");
  parent->localPosition = {100, 50, 0};
  parent->localScale = {2, 2, 1};
  parent->localRotation = 90;
  GameObject* child = engine.CreateObject("c", parent);
  child->localPosition = {10, 0, 0};
  // Scale, then rotation, then position of the parent: (10, 0) doubles to (20, 0), turns by 90
  // degrees to (0, 20), and adding (100, 50) gives (100, 70).
  const Vec3 w = child->WorldPosition();
  EXPECT_NEAR(w.x, 100, 1e-4);
  EXPECT_NEAR(w.y, 70, 1e-4);
  // That world point is the child's own origin, so the result is (0, 0). Measured in the parent's
  // space it would be (10, 0).
  const Vec2 back = child->WorldToLocal({100, 70});
  EXPECT_NEAR(back.x, 0, 1e-4);
  EXPECT_NEAR(back.y, 0, 1e-4);
}

TEST_F(ObjectTest, GetComponentInChildrenSkipsInactiveUnlessAsked) {
  GameObject* root = engine.CreateObject("root");
  GameObject* hidden = engine.CreateObject("hidden", root);
  hidden->AddComponent<Recorder>(&log);
  hidden->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
  // The argument true includes inactive objects in the search.
  EXPECT_NE(root->GetComponentInChildren<Recorder>(true), nullptr);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 1u);
}

class SceneTest : public ObjectTest {
 protected:
  // The position in the build list is the scene index: SceneA is 0 and SceneB is 1. The builder
  // gives each scene one recording root named after it, so loads show up in the log.
  void SetUp() override {
    engine.SetBuildList({"SceneA", "SceneB"});
    engine.SetSceneBuilder([this](Engine& e, const std::string& name) {
      GameObject* root = e.CreateObject(name);
      root->AddComponent<Recorder>(&log);
      return true;
    });
  }
};

TEST_F(SceneTest, LoadRequestedDuringAFrameHappensAtTheNextAndKeepsKeptObjects) {
  engine.LoadSceneNow("SceneA");
  GameObject* kept = engine.CreateObject("[Kept]");
  kept->AddComponent<Recorder>(&log);
  engine.KeepAcrossLoads(kept);
  Ref<GameObject> keptRef = kept->ref();
  Ref<GameObject> sceneRoot = engine.FindRoot("SceneA")->ref();
  // Uses up the first-frame hooks, so the kept object logs only frame from here on.
  Frame();
  Take();

  auto* rec = kept->GetComponent<Recorder>();
  bool requested = false;
  rec->onFrame = [&] {
    if (requested) return;
    requested = true;
    // Requested from inside a per-frame hook, where an immediate load would destroy objects that
    // the frame is still going through.
    engine.LoadScene("SceneB");
  };
  Frame();
  EXPECT_EQ(engine.activeSceneName(), "SceneA");
  EXPECT_TRUE(sceneRoot);
  Take();

  Frame();
  EXPECT_EQ(engine.activeSceneName(), "SceneB");
  EXPECT_EQ(engine.activeSceneIndex(), 1);
  EXPECT_FALSE(sceneRoot);
  EXPECT_TRUE(keptRef);
  EXPECT_NE(engine.FindRoot("SceneB"), nullptr);
  // The load runs ahead of the first-frame step: the old scene is torn down, the new one is built,
  // and SceneB gets both its first-frame and per-frame hooks in this same frame. The kept object
  // is neither deactivated nor created again.
  const Log expected{"SceneA.deactivated", "SceneA.destroyed", "SceneB.created", "SceneB.activated",
                     "SceneB.first",       "[Kept].frame",     "SceneB.frame"};
  EXPECT_EQ(Take(), expected);
}

TEST_F(SceneTest, UnknownSceneIsIgnored) {
  engine.LoadSceneNow("SceneA");
  engine.LoadScene("Nowhere");
  // Past the end of the two-entry build list, so it is ignored like the unknown name.
  engine.LoadScene(7);
  Frame();
  EXPECT_EQ(engine.activeSceneName(), "SceneA");
}

TEST_F(SceneTest, LoadByBuildIndex) {
  engine.LoadSceneNow("SceneA");
  // SceneA has index 0, so this asks for 1, which is SceneB.
  engine.LoadScene(engine.activeSceneIndex() + 1);
  Frame();
  EXPECT_EQ(engine.activeSceneName(), "SceneB");
}

}  // namespace
}  // namespace engine
