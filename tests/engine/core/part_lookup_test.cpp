/*
 * Tests looking up components and objects by path under a given object, where each missing
 * required piece is reported on stderr and counted, and a missing optional one is not. Stderr is
 * captured around the lookups and compared as exact text, so the wording of the message is part of
 * what is fixed here. The file named in a message comes from the closest object, going upwards,
 * that has a source file set.
 */
#include "engine/core/part_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

// Only the types matter. btn_ok carries a Widget and nothing carries a Gadget, so asking for a
// Gadget there finds the child but not the component.
class Widget : public Component {};
class Gadget : public Component {};

class PartLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = engine.CreateObject("SceneTest");
    // Set on the root alone; panel and btn_ok have no file of their own.
    root->SetSourceFile("assets/Scenes/SceneTest.json");
    GameObject* panel = engine.CreateObject("panel", root);
    GameObject* button = engine.CreateObject("btn_ok", panel);
    button->AddComponent<Widget>();
  }

  Engine engine;
  GameObject* root = nullptr;
};

TEST_F(PartLookupTest, FoundPiecesPrintNothing) {
  PartLookup parts(*root, "SceneTest");
  // Each capture has to be closed by GetCapturedStderr before another can begin.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(parts.Required<Widget>("panel/btn_ok"));
  EXPECT_TRUE(parts.RequiredObject("panel"));
  EXPECT_TRUE(parts.RequiredObject(""));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(parts.missing(), 0);
}

TEST_F(PartLookupTest, MissingRequiredPiecesNameThemselvesOnce) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer, which lets every row ask
    // for a different component type. The explicit bool brings the differing results to one type.
    bool (*look)(PartLookup&);
    // The whole output including the newline, so a message printed twice would fail the
    // comparison.
    const char* line;
  };
  const Case cases[] = {
      {"no such child", [](PartLookup& p) { return bool(p.Required<Widget>("panel/btn_no")); },
       "SceneTest: no 'panel/btn_no' (Widget) in assets/Scenes/SceneTest.json\n"},
      {"child without the component",
       [](PartLookup& p) { return bool(p.Required<Gadget>("panel/btn_ok")); },
       "SceneTest: no 'panel/btn_ok' (Gadget) in assets/Scenes/SceneTest.json\n"},
      {"no such object", [](PartLookup& p) { return bool(p.RequiredObject("gone")); },
       "SceneTest: no 'gone' (object) in assets/Scenes/SceneTest.json\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh lookup for each case, so missing() starts from 0 and must end at 1.
    PartLookup parts(*root, "SceneTest");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.look(parts));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(parts.missing(), 1);
  }
}

TEST_F(PartLookupTest, OptionalPiecesStayQuiet) {
  PartLookup parts(*root, "SceneTest");
  testing::internal::CaptureStderr();
  // The child exists but lacks the component, which counts as not found, just as a missing child
  // does.
  EXPECT_FALSE(parts.Optional<Gadget>("panel/btn_ok"));
  EXPECT_FALSE(parts.OptionalObject("gone"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(parts.missing(), 0);
}

TEST_F(PartLookupTest, FileComesFromTheNearestDefiningAncestor) {
  GameObject* popup = engine.CreateObject("PopupTest", root->Find("panel"));
  // Gives the popup its own file although it sits below a root that has one too.
  popup->SetSourceFile("assets/Resources/Prefabs/Popups/PopupTest.json");
  GameObject* inner = engine.CreateObject("go", popup);
  // The lookup starts at an object without a file: going up, it meets the popup before SceneTest,
  // so the popup's file is named.
  PartLookup parts(*inner, "PopupTest");
  testing::internal::CaptureStderr();
  parts.RequiredObject("btn_close");
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "PopupTest: no 'btn_close' (object) in assets/Resources/Prefabs/Popups/PopupTest.json\n");
}

TEST(ReadableTypeName, DropsNamespaces) {
  // Widget sits in an unnamed namespace inside engine, and both levels have to go. The next line
  // shows that a name without a namespace is left as it is.
  EXPECT_EQ(ReadableTypeName(typeid(Widget)), "Widget");
  EXPECT_EQ(ReadableTypeName(typeid(int)), "int");
}

}  // namespace
}  // namespace engine
