// The dressing-up popup over the shipped room: tabs and items write the pet record, the panel
// slides in and out, and the room hears of one close per opening.
#include "game/pet/popup_custom.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "game/app/game_data_manager.h"
#include "game/pet/can_manager.h"
#include "tests/game/room_fixture.h"

namespace game {
namespace {

class PopupCustomTest : public testing::RoomTest {
 protected:
  PopupCustomTest() {
    const std::filesystem::path popups = assetRoot / "Resources" / "Prefabs" / "Popups";
    // Links the shipped popup into the asset folder the test room loads from, so the tests run on
    // the real prefab. This form throws if the link cannot be made.
    std::filesystem::create_symlink(
        std::filesystem::path(BK_SOURCE_ASSETS) / "Resources/Prefabs/Popups/PopupCustom.json",
        popups / "PopupCustom.json");
    PopupCustom::OnClose.Add(this, &PopupCustomTest::Closed);
  }
  ~PopupCustomTest() override {
    // The event is static and outlives the fixture. A listener left on it would be called on a
    // dead object in the next test.
    PopupCustom::OnClose.Remove(this, &PopupCustomTest::Closed);
    CanManager::DestroyInstance();
  }
  void Closed() { ++closes; }

  // Opens the popup from the room's hanger, as the player does.
  PopupCustom& OpenFromRoom() {
    Click("btn_custom");
    // The popup lives under the manager's own root, not in the room.
    engine::GameObject* object = engine.Find("[PopupManager]/PopupCustom");
    EXPECT_NE(object, nullptr);
    return *object->GetComponent<PopupCustom>();
  }
  engine::Toggle& Tab(const char* part) const {
    return *engine.Find(std::string("[PopupManager]/PopupCustom/go/tabs/tab_") + part)
                ->GetComponent<engine::Toggle>();
  }
  // Items are numbered from 1 and the record from 0, so item n stands for the value n - 1.
  engine::Toggle& Item(int n) const {
    return *engine.Find("[PopupManager]/PopupCustom/go/items/item" + std::to_string(n))
                ->GetComponent<engine::Toggle>();
  }
  float PanelX() const {
    return engine.Find("[PopupManager]/PopupCustom/go")
        ->GetComponent<engine::RectTransform>()
        ->anchoredPosition.x;
  }
  CustomData& Record() const { return GameDataManager::GetInstance().customData; }

  int closes = 0;
};

TEST_F(PopupCustomTest, SlidesInAndEachPickRedrawsThePetAtOnce) {
  Start();
  PopupCustom& popup = OpenFromRoom();
  EXPECT_EQ(scene->state_game, GameState::CUSTOM);
  // Read before a step has run: the panel starts from outside and has not yet moved.
  EXPECT_EQ(PanelX(), PopupCustom::PANEL_OUT_X);
  StepSeconds(0.6);
  EXPECT_EQ(PanelX(), 0);
  ASSERT_EQ(popup.list_tab.size(), 4u);
  ASSERT_EQ(popup.list_item.size(), 8u);

  struct Pick {
    const char* tab;
    int item;  // 1-based, as the toggles are named
    const char* view;
  };
  for (const Pick& pick : {Pick{"eye", 4, "eye"}, Pick{"body", 8, "body"}, Pick{"head", 2, "head"},
                           Pick{"etc", 6, "etc"}}) {
    SCOPED_TRACE(pick.tab);
    // The tab goes first, because an item writes to the part whose tab is on. For "body" and item
    // 8 the record gets 7, and the pet shows body8.
    Tab(pick.tab).SetIsOn(true);
    Item(pick.item).SetIsOn(true);
    const std::string shown = std::string(pick.view) + std::to_string(pick.item);
    EXPECT_TRUE(Shown("scrollview/area/pet/petCustom/" + std::string(pick.view) + "/" + shown));
  }
  EXPECT_EQ(Record().Eye(), 3);
  EXPECT_EQ(Record().Body(), 7);
  EXPECT_EQ(Record().Head(), 1);
  EXPECT_EQ(Record().Etc(), 5);
  // Back on a tab, the items show that part's variant.
  Tab("body").SetIsOn(true);
  EXPECT_TRUE(Item(8).isOn());
}

TEST_F(PopupCustomTest, RandomRedrawsEveryPartAndTheItemsFollow) {
  Start();
  PopupCustom& popup = OpenFromRoom();
  Tab("eye").SetIsOn(true);
  int changes = 0;
  Record().OnChange.Add([&] { ++changes; });
  popup.gameObject().Find("go/btn_random")->GetComponent<engine::Button>()->OnClick.Raise();
  // One change for all the parts together. The items that switch to follow must not write back, or
  // more changes would be counted.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(popup.GetIndexItem(), Record().Eye());
}

TEST_F(PopupCustomTest, OneCloseEventPerOpeningHoweverItIsClosed) {
  Start();
  struct Way {
    const char* name;
    const char* first;  // "close", "bg" or "back"
    const char* second;
  };
  for (const Way& way :
       {Way{"close twice", "close", "close"}, Way{"close then back", "close", "back"},
        Way{"background then close", "bg", "close"}}) {
    SCOPED_TRACE(way.name);
    closes = 0;
    // The loop keeps the same room, so the step is compared with its value at the start of the
    // round.
    const int stepBefore = scene->step;
    OpenFromRoom();
    StepSeconds(0.5);
    // The second way comes while the panel is still sliding out, and it must neither raise the
    // event nor advance the room again.
    for (const char* how : {way.first, way.second}) {
      const std::string h = how;
      if (h == "back") {
        PressKey("escape");
      } else {
        engine
            .Find(h == "bg" ? "[PopupManager]/PopupCustom/btn_bg"
                            : "[PopupManager]/PopupCustom/go/btn_close")
            ->GetComponent<engine::Button>()
            ->OnClick.Raise();
      }
    }
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(scene->step, stepBefore + 1);
    EXPECT_EQ(scene->state_game, GameState::NONE);
    StepSeconds(0.2);
    EXPECT_FALSE(PopupShown("PopupCustom"));
    EXPECT_FALSE(PopupShown("PopupExit"));  // the back key went to the popup, not the room
  }
}

TEST_F(PopupCustomTest, OpeningDuringTheSlideOutSlidesBackIn) {
  Start();
  PopupCustom& popup = OpenFromRoom();
  StepSeconds(0.5);
  popup.Close();
  Step();
  Step();
  // Partly out: the slide has begun but not finished.
  EXPECT_GT(PanelX(), 0);
  // The end of the interrupted slide must not hide the popup now that it is open again.
  popup.Open();
  StepSeconds(0.6);
  EXPECT_TRUE(PopupShown("PopupCustom"));
  EXPECT_TRUE(popup.isOpen);
  EXPECT_EQ(PanelX(), 0);
  // The first close raised its event when it was asked for, so opening again neither takes it back
  // nor adds one.
  EXPECT_EQ(closes, 1);
}

TEST_F(PopupCustomTest, SelectingWhatTheRecordHoldsRaisesNoChange) {
  Start();
  OpenFromRoom();
  // Written before the listener is added, so this change is not counted. Value 5 belongs to item
  // 6.
  Record().SetEye(5);
  int changes = 0;
  Record().OnChange.Add([&] { ++changes; });
  // Showing the eye tab switches on item 6, which is already the record's value.
  Tab("eye").SetIsOn(true);
  EXPECT_TRUE(Item(6).isOn());
  Item(6).SetIsOn(true);
  EXPECT_EQ(changes, 0);
}

TEST_F(PopupCustomTest, ARecordValuePastTheItemsLeavesThemAsTheyAre) {
  Start();
  OpenFromRoom();
  Tab("eye").SetIsOn(true);
  Item(3).SetIsOn(true);
  // The eight items cover 0 to 7, so 8 has no item to switch on. Item 3 stays on from the eye tab,
  // and it must not write its own value 2 over the head.
  Record().SetHead(8);
  Tab("head").SetIsOn(true);
  EXPECT_TRUE(Item(3).isOn());
  EXPECT_EQ(Record().Head(), 8);
}

TEST_F(PopupCustomTest, ReopeningKeepsTheItemsUnlessANewPetStartedFromZero) {
  Start();
  PopupCustom& popup = OpenFromRoom();
  Tab("body").SetIsOn(true);
  Item(4).SetIsOn(true);
  popup.Close();
  StepSeconds(0.2);
  OpenFromRoom();
  EXPECT_TRUE(Tab("body").isOn());
  EXPECT_TRUE(Item(4).isOn());
  popup.Close();
  StepSeconds(0.2);

  // The next game's room starts the pet from zero; the popup kept its last selection.
  ASSERT_TRUE(engine.LoadSceneNow("SceneGame"));
  // The old room went with its scene, so the pointer to it has to be fetched again before
  // stepping.
  scene = engine.FindRoot("SceneGame")->GetComponent<SceneGame>();
  Step();
  EXPECT_EQ(Record().Body(), 0);
  OpenFromRoom();
  EXPECT_TRUE(Tab("body").isOn());
  // Opening reads the record again and moves the selection from item 4 to item 1. Had item 4
  // stayed on, switching it on below would be no change, and the body would remain 0.
  EXPECT_TRUE(Item(1).isOn());
  // So a tap on the earlier pet's outfit dresses this one.
  Item(4).SetIsOn(true);
  EXPECT_EQ(Record().Body(), 3);
}

}  // namespace
}  // namespace game
