// Scroll follow in the shipped room: the dead zone, the easing step, and how the pointer
// switches following off and back on. The pet is held still (its object inactive) and placed
// by hand.
#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "game/pet/auto_scroller.h"
#include "game/pet/scroll_rect_handler.h"
#include "tests/game/room_fixture.h"

namespace game {
namespace {

class ScrollFollowTest : public testing::RoomTest {
 protected:
  void SetUp() override {
    Start();
    follow = Find("scrollview")->GetComponent<AutoScroller>();
    handler = Find("scrollview")->GetComponent<ScrollRectHandler>();
    area = Find("scrollview/area")->GetComponent<engine::RectTransform>();
    Find("scrollview/area/pet")->SetActive(false);
    area->anchoredPosition.x = 0;
  }
  void PetAt(float x) { Find("scrollview/area/pet")->localPosition.x = x; }
  float AreaX() const { return area->anchoredPosition.x; }
  void Down() { handler->OnPointerDown({}); }
  void Up() { handler->OnPointerUp({}); }

  AutoScroller* follow = nullptr;
  ScrollRectHandler* handler = nullptr;
  engine::RectTransform* area = nullptr;
};

TEST_F(ScrollFollowTest, DeadZoneThenATenthOfTheExcessPerHundredthOfASecond) {
  struct Case {
    float pet;
    float areaAfterOneFrame;
  };
  // 120 past the dead zone: 120 * 10 / 60 = 20 units in one frame.
  const Case cases[] = {{50, 0}, {80, 0}, {-80, 0}, {200, -20}, {-200, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pet);
    area->anchoredPosition.x = 0;
    PetAt(c.pet);
    Step();
    EXPECT_NEAR(AreaX(), c.areaAfterOneFrame, 1e-3);
  }
  // Left alone, the pet ends at the edge of the dead zone as seen from the view.
  area->anchoredPosition.x = 0;
  PetAt(300);
  StepSeconds(2);
  EXPECT_NEAR(AreaX() + 300, 80, 0.5);
}

TEST_F(ScrollFollowTest, TouchStopsFollowingUntilOneSecondAfterTheLastUp) {
  PetAt(300);
  Down();
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(AreaX(), 0);
  Up();
  StepSeconds(0.5);
  Down();  // stops the pending resume
  StepSeconds(2);
  EXPECT_FALSE(follow->isAutoScroll);
  EXPECT_FLOAT_EQ(AreaX(), 0);
  Up();
  StepSeconds(0.9);
  EXPECT_FALSE(follow->isAutoScroll);
  StepSeconds(0.2);
  EXPECT_TRUE(follow->isAutoScroll);
  EXPECT_LT(AreaX(), 0);
}

TEST_F(ScrollFollowTest, OfTwoUpsADownStopsOnlyTheNewerWait) {
  Down();
  Up();
  StepSeconds(0.5);
  Up();
  StepSeconds(0.2);
  Down();
  EXPECT_FALSE(follow->isAutoScroll);
  // The first wait still ends one second after its up.
  StepSeconds(0.35);
  EXPECT_TRUE(follow->isAutoScroll);
}

TEST_F(ScrollFollowTest, ADisabledViewRelaysNothingSoFollowingGoesOn) {
  Find("scrollview")->GetComponent<engine::ScrollView>()->SetEnabled(false);
  PetAt(200);
  Down();
  EXPECT_TRUE(follow->isAutoScroll);
  Step();
  EXPECT_NEAR(AreaX(), -20, 1e-3);
}

TEST_F(ScrollFollowTest, PressingTheRoomReachesTheRelay) {
  // A press on the room's picture bubbles up to the scroll view's object.
  input->PointerDown({320, 700});
  Step();
  EXPECT_FALSE(follow->isAutoScroll);
  input->PointerUp({320, 700});
  Step();
  StepSeconds(1.1);
  EXPECT_TRUE(follow->isAutoScroll);
}

}  // namespace
}  // namespace game
