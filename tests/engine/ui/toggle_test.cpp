/*
 * Drives toggles through taps, code and loaded fields and checks that a ToggleGroup keeps at most
 * one of its active members on. Listeners append to a shared log, so the tests see the order of
 * changes as well as the end state. The old toggle reports off before the new one reports on, and
 * without allowSwitchOff the last one on refuses to go off. The last test builds its tree
 * inactive, because the group and the checkmark are given by name and can only be found once the
 * toggles are in the tree.
 */
#include "engine/ui/toggle.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "engine/io/component_registry.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/toggle_group.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Three toggles a, b, c in a row under "tabs", which carries the group; a starts on.
class ToggleGroupTest : public test::UiFixture {
 protected:
  ToggleGroupTest() {
    tabs = MakeRect("tabs", MakeCanvas("Canvas"), {0, 0, 640, 100});
    group = tabs->AddComponent<ToggleGroup>();
    for (int i = 0; i < 3; ++i) {
      const std::string name(1, static_cast<char>('a' + i));
      GameObject* o = &MakeImage(name, tabs, {i * 200.0f, 0, 100, 100})->gameObject();
      Toggle* t = o->AddComponent<Toggle>();
      // On before it joins the group and before its listener exists, so the log starts empty.
      if (i == 0) t->SetIsOnWithoutNotify(true);
      t->SetGroup(group);
      // The name is copied into the listener because the local one dies with this loop pass; the
      // log belongs to the fixture and is reached through this.
      t->OnValueChanged.Add([this, name](bool on) { log.push_back(name + (on ? " on" : " off")); });
      toggles.push_back(t);
    }
    Frame();
  }

  // Toggles are 100 wide and start 200 apart, so b covers x 200 to 300 and its centre is (250,
  // 50).
  Vec2 CentreOf(int i) const { return {i * 200.0f + 50, 50}; }
  std::vector<bool> Values() const {
    std::vector<bool> v;
    for (const Toggle* t : toggles)
      v.push_back(t->isOn());
    return v;
  }

  GameObject* tabs = nullptr;
  ToggleGroup* group = nullptr;
  std::vector<Toggle*> toggles;
  Log log;
};

TEST_F(ToggleGroupTest, TappingAnotherToggleSwitchesTheOnOneOffFirst) {
  Tap(CentreOf(1));
  EXPECT_EQ(Values(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(log, (Log{"a off", "b on"}));
  EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{toggles[1]}));

  log.clear();
  toggles[2]->SetIsOn(true);
  toggles[2]->SetIsOn(true);  // already on: nothing more
  EXPECT_EQ(Values(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(log, (Log{"b off", "c on"}));
}

TEST_F(ToggleGroupTest, WithoutNotifyStillKeepsOneOnButRaisesNothing) {
  toggles[2]->SetIsOnWithoutNotify(true);
  EXPECT_EQ(Values(), (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(log.empty());
}

// stillOn also serves as the expected AnyTogglesOn, since a is the only toggle that starts on.
struct SwitchOffCase {
  bool allowSwitchOff;
  bool stillOn;
  Log log;
};

// GoogleTest finds this by argument-dependent lookup and prints it for the parameter in place of
// raw bytes.
void PrintTo(const SwitchOffCase& c, std::ostream* out) {
  *out << (c.allowSwitchOff ? "switch-off allowed" : "switch-off not allowed");
}

class ToggleSwitchOff : public ToggleGroupTest,
                        public testing::WithParamInterface<SwitchOffCase> {};

TEST_P(ToggleSwitchOff, TappingTheToggleThatIsOn) {
  group->allowSwitchOff = GetParam().allowSwitchOff;
  Tap(CentreOf(0));
  EXPECT_EQ(toggles[0]->isOn(), GetParam().stillOn);
  EXPECT_EQ(group->AnyTogglesOn(), GetParam().stillOn);
  EXPECT_EQ(log, GetParam().log);
  // Code is held to the same rule as a tap.
  toggles[0]->SetIsOn(false);
  // Where switching off is allowed, a is already off by now and the call changes nothing.
  EXPECT_EQ(toggles[0]->isOn(), GetParam().stillOn);
}

// Refused: a stays on and nothing is logged. Allowed: a goes off and logs it once.
INSTANTIATE_TEST_SUITE_P(Group, ToggleSwitchOff,
                         testing::Values(SwitchOffCase{false, true, {}},
                                         SwitchOffCase{true, false, {"a off"}}));

TEST_F(ToggleGroupTest, SetAllTogglesOffWorksEvenWhenSwitchingOffIsNotAllowed) {
  group->SetAllTogglesOff();
  EXPECT_EQ(Values(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(log, (Log{"a off"}));
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ToggleGroupTest, AnInactiveToggleLeavesTheGroupUntilActivatedAgain) {
  toggles[0]->gameObject().SetActive(false);
  EXPECT_EQ(group->toggles(), (std::vector<Toggle*>{toggles[1], toggles[2]}));
  // a keeps its on state while it is out of the group, so both a and b are on until a returns.
  toggles[1]->SetIsOn(true);
  EXPECT_TRUE(toggles[0]->isOn()) << "not a member while inactive";
  // a now meets b already on in the group, and a is the one to give way.
  toggles[0]->gameObject().SetActive(true);
  EXPECT_EQ(group->ActiveToggles().size(), 1u) << "rejoining with two on keeps the earlier one";
  EXPECT_TRUE(toggles[1]->isOn());
}

TEST_F(ToggleGroupTest, TapsDoNothingWhenNotInteractable) {
  toggles[1]->interactable = false;
  Tap(CentreOf(1));
  // The second way to block a tap: a FadeGroup on the toggle's object, with the toggle's own
  // interactable left alone.
  auto* fade = toggles[2]->gameObject().AddComponent<FadeGroup>();
  fade->interactable = false;
  Tap(CentreOf(2));
  EXPECT_EQ(Values(), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(log.empty());
}

// Fields are set before any hook runs, as the scene loader does: the tree starts inactive.
using ToggleData = test::UiFixture;

TEST_F(ToggleData, FindsItsGroupFromAnAncestorAndShowsItsCheckmark) {
  GameObject* panel = engine.CreateObject("panel", MakeCanvas("Canvas"));
  panel->SetActive(false);
  GameObject* tabs = engine.CreateObject("tabs", panel);
  auto* group = tabs->AddComponent<ToggleGroup>();
  std::vector<Toggle*> made;
  for (const char* name : {"one", "two"}) {
    // The tree is panel > row_one > one > check, with tabs beside the rows. So tabs is no ancestor
    // of the toggle; it is found by name under one, the panel.
    GameObject* row = engine.CreateObject(std::string("row_") + name, panel);
    GameObject* holder = engine.CreateObject(name, row);
    engine.CreateObject("check", holder);
    auto toggle = std::make_shared<Toggle>();
    const nlohmann::json fields{{"group", "tabs"}, {"graphic", "check"}, {"isOn", true}};
    FieldReader reader(fields);
    toggle->ReadFields(reader);
    ASSERT_TRUE(reader.ok());
    holder->AddComponent(toggle);
    made.push_back(toggle.get());
  }
  panel->SetActive(true);

  EXPECT_EQ(made[0]->group(), group);
  EXPECT_EQ(made[1]->group(), group);
  EXPECT_TRUE(made[0]->isOn());
  EXPECT_FALSE(made[1]->isOn()) << "the second one on in the data gives way";
  // Reads the check object's own flag, which does not depend on whether its parents are active.
  auto checkShown = [](const Toggle* t) { return t->gameObject().Find("check")->activeSelf(); };
  EXPECT_TRUE(checkShown(made[0]));
  EXPECT_FALSE(checkShown(made[1]));
  made[1]->SetIsOn(true);
  EXPECT_FALSE(checkShown(made[0]));
  EXPECT_TRUE(checkShown(made[1]));
}

}  // namespace
}  // namespace engine
