#include "game/dev/test_blood.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "tests/game/scene_fixture.h"

namespace game {
namespace {

// The swap effect's test screen: the button, and the secondary button held down, swap the pet
// for the effect where the pet's bone is.
class TestBloodTest : public testing::SceneTest {
 protected:
  TestBloodTest() { InstallServices(); }
};

TEST_F(TestBloodTest, SwapsThePetForTheEffectAtItsBone) {
  auto root = engine.CreateDetached("screen");
  engine::GameObject* canvas = engine.CreateObject("Canvas", root.get());
  engine.CreateObject("btn_boom", canvas)->AddComponent<engine::Button>();
  engine::GameObject* pet = engine.CreateObject("go_pet", root.get());
  engine.CreateObject("bone_1", pet)->localPosition = {40, 70, 0};
  engine::GameObject* fx = engine.CreateObject("go_fx", root.get());
  fx->SetActive(false);
  auto* screen = root->AddComponent<TestBlood>();
  engine.Attach(std::move(root));

  screen->btn_boom->OnClick.Raise();
  EXPECT_FALSE(pet->activeSelf());
  EXPECT_TRUE(fx->activeSelf());
  EXPECT_FLOAT_EQ(fx->localPosition.x, 40);
  EXPECT_FLOAT_EQ(fx->localPosition.y, 70);

  pet->SetActive(true);
  fx->SetActive(false);
  input->BeginFrame();
  input->SecondaryDown();
  Frame();
  input->BeginFrame();
  pet->SetActive(true);
  Frame();
  EXPECT_FALSE(pet->activeSelf());  // still held: swapped again
  input->SecondaryUp();
  pet->SetActive(true);
  Frame();
  EXPECT_TRUE(pet->activeSelf());
}

}  // namespace
}  // namespace game
