// The can shelf: the stored list of the last nine pets sent cycling, and the row of cans the
// room builds from it.
#include "game/pet/can_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/label.h"
#include "tests/game/game_fixture.h"
#include "tests/game/room_fixture.h"

namespace game {
namespace {

// The stored text for pets numbered `pets`, each named "pet<n>" with hair n % 8.
std::string ListOf(const std::vector<int>& pets) {
  // Names here need no escaping, so plain joining gives the exact bytes the manager writes:
  // ListOf({9}) is {"list":[{"name":"pet9","hair":1}]}. The comparisons are on whole strings, so
  // key order and the absence of spaces count.
  std::string text = R"({"list":[)";
  for (std::size_t i = 0; i < pets.size(); ++i) {
    if (i > 0) text += ',';
    text += R"({"name":"pet)" + std::to_string(pets[i]) + R"(","hair":)" +
            std::to_string(pets[i] % 8) + '}';
  }
  return text + "]}";
}

// Both ends are included, and `from` above `to` gives an empty list, which the case with nothing
// stored relies on.
std::vector<int> Range(int from, int to) {
  std::vector<int> pets;
  for (int i = from; i <= to; ++i)
    pets.push_back(i);
  return pets;
}

std::string StoredList(int from, int to) {
  return ListOf(Range(from, to));
}

class CanDataTest : public testing::GameTest {
 protected:
  // The manager is a singleton, so it is dropped after each test; otherwise the next test would
  // meet one that had already run.
  ~CanDataTest() override { CanManager::DestroyInstance(); }
  // Reads the raw text from the prefs instead of asking the manager, so the tests see what a later
  // run would load.
  std::string Stored() const { return prefs->GetString(CanManager::PREF_KEY); }
};

TEST_F(CanDataTest, StoresCompactJsonWithTheNameEscapedAndFlushesAtOnce) {
  // The backslashes here belong to C++, while those in the raw literal below are part of the
  // stored JSON. Quotes and the backslash get escaped; the accented and Korean letters are stored
  // as they are.
  CanManager::GetInstance().AddCanData("Pip \"Bó\" 병아리\\", 3);
  EXPECT_EQ(Stored(), R"({"list":[{"name":"Pip \"Bó\" 병아리\\","hair":3}]})");
  // No unsaved changes means AddCanData flushed the prefs itself, so a pet is kept even if nothing
  // saves later.
  EXPECT_FALSE(prefs->HasUnsavedChanges());

  CanManager::GetInstance().AddCanData("Coco", 0);
  EXPECT_EQ(Stored(),
            R"({"list":[{"name":"Pip \"Bó\" 병아리\\","hair":3},{"name":"Coco","hair":0}]})");
}

TEST_F(CanDataTest, KeepsTheNewestNineWhateverTheStoredLength) {
  // Pets 1..stored are on the list (more than nine only when edited elsewhere); pet 20 comes.
  for (const int stored : {0, 8, 9, 14}) {
    SCOPED_TRACE(stored);
    if (stored == 0) {
      // Nothing stored is tried as an absent key, not as an empty list.
      prefs->DeleteKey(CanManager::PREF_KEY);
    } else {
      prefs->SetString(CanManager::PREF_KEY, StoredList(1, stored));
    }
    CanManager::GetInstance().AddCanData("pet20", 20 % 8);
    // The new pet takes one of the nine places, so at most eight old ones stay. With 14 stored the
    // first kept is 14 - 9 + 2 = 7, giving 7 to 14 and then 20. With 8 stored it is 1 and nobody
    // is dropped. With 0 stored the range runs from 1 to 0 and is empty.
    std::vector<int> expected = Range(std::max(1, stored - CanManager::MAX_CANS + 2), stored);
    expected.push_back(20);
    EXPECT_EQ(Stored(), ListOf(expected));
  }
}

TEST_F(CanDataTest, ReadingFillsMissingFieldsAndIgnoresUnknownOnes) {
  // A missing name becomes empty text and a missing hair 0. The unknown keys "colour" and "v" are
  // gone after the add, because the whole list is written anew from the fields that were read.
  prefs->SetString(CanManager::PREF_KEY,
                   R"({"list":[{"hair":5,"colour":"red"},{"name":"Bo"}],"v":2})");
  CanManager::GetInstance().AddCanData("Coco", 1);
  EXPECT_EQ(Stored(),
            R"({"list":[{"name":"","hair":5},{"name":"Bo","hair":0},{"name":"Coco","hair":1}]})");
}

// The shelf in the shipped room.
class CanShelfTest : public testing::RoomTest {
 protected:
  ~CanShelfTest() override { CanManager::DestroyInstance(); }

  // The cans under the shelf that are not on their way out.
  std::vector<engine::GameObject*> ShelfCans() const {
    std::vector<engine::GameObject*> cans;
    engine::GameObject* shelf = Find("scrollview/area/can");
    for (std::size_t i = 0; shelf && i < shelf->childCount(); ++i) {
      engine::GameObject* child = shelf->child(i);
      // A can marked for destruction may still hang under the shelf, and counting it would make a
      // rebuild look like two sets. The shelf's other children, such as its board, are left out by
      // name.
      if (child->name() == "customCan" && !child->destroyPending()) cans.push_back(child);
    }
    return cans;
  }
  static std::vector<std::string> ShownHeads(engine::GameObject* can) {
    std::vector<std::string> shown;
    engine::GameObject* heads = can->Find("pet_item_head");
    for (std::size_t i = 0; heads && i < heads->childCount(); ++i) {
      // Looks at the head's own active flag, so the answer does not depend on whether a parent is
      // shown.
      if (heads->child(i)->activeSelf()) shown.push_back(heads->child(i)->name());
    }
    return shown;
  }
};

TEST_F(CanShelfTest, AFreshInstallLeavesTheShelfEmpty) {
  Start();
  EXPECT_TRUE(ShelfCans().empty());
  EXPECT_TRUE(Shown("scrollview/area/can/shelf"));
}

TEST_F(CanShelfTest, NineCansFromTheOldestAtZeroEveryHundredUnits) {
  // Pets 2 to 10 fill the shelf exactly, so the can at index i shows pet i + 2 and the newest
  // stands at x = 800.
  prefs->SetString(CanManager::PREF_KEY, StoredList(2, 10));
  Start();
  const std::vector<engine::GameObject*> cans = ShelfCans();
  ASSERT_EQ(cans.size(), 9u);
  for (std::size_t i = 0; i < cans.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cans[i]->localPosition.x, 100.0f * static_cast<float>(i));
    EXPECT_EQ(cans[i]->localPosition.y, -45.0f);
    EXPECT_EQ(cans[i]->Find("text")->GetComponent<engine::Label>()->text(),
              "pet" + std::to_string(i + 2));
  }
}

TEST_F(CanShelfTest, RebuildingTwiceLeavesOneSet) {
  prefs->SetString(CanManager::PREF_KEY, StoredList(1, 3));
  Start();
  // Start has already built the three cans, so each of these calls must replace the row instead of
  // adding to it. Both the shelf's children and the manager's own list are counted, since either
  // could keep old entries.
  CanManager::GetInstance().LoadAndCreateCans();
  CanManager::GetInstance().UpdateCan();
  Step();
  EXPECT_EQ(ShelfCans().size(), 3u);
  EXPECT_EQ(CanManager::GetInstance().Cans().size(), 3u);
}

TEST_F(CanShelfTest, EachCanShowsItsPetsHeadVariant) {
  prefs->SetString(CanManager::PREF_KEY,
                   R"({"list":[{"name":"a","hair":7},{"name":"b","hair":0},{"name":"c","hair":8},)"
                   R"({"name":"d","hair":-1}]})");
  Start();
  const std::vector<engine::GameObject*> cans = ShelfCans();
  ASSERT_EQ(cans.size(), 4u);
  // The stored hair counts from 0 and the head objects from 1, so 7 shows head8. Values 8 and -1
  // match no head: the can is still built, with no head showing.
  EXPECT_EQ(ShownHeads(cans[0]), std::vector<std::string>{"head8"});
  EXPECT_EQ(ShownHeads(cans[1]), std::vector<std::string>{"head1"});
  EXPECT_TRUE(ShownHeads(cans[2]).empty());
  EXPECT_TRUE(ShownHeads(cans[3]).empty());
}

TEST_F(CanShelfTest, UnreadableStoredTextLeavesTheShelfAndTheNextPetStartsANewList) {
  prefs->SetString(CanManager::PREF_KEY, StoredList(1, 2));
  Start();
  ASSERT_EQ(ShelfCans().size(), 2u);
  // In turn: JSON cut short, text that is no JSON, valid JSON of the wrong shape, and bytes that
  // are not UTF-8.
  for (const char* damaged : {"{\"list\":[{\"name\":", "not json at all", "[1,2,3]", "\xff\xfe"}) {
    SCOPED_TRACE(damaged);
    prefs->SetString(CanManager::PREF_KEY, damaged);
    ::testing::internal::CaptureStderr();
    CanManager::GetInstance().LoadAndCreateCans();
    const std::string err = ::testing::internal::GetCapturedStderr();
    Step();
    EXPECT_EQ(ShelfCans().size(), 2u);
    EXPECT_NE(err.find("cans:"), std::string::npos) << err;

    // Adding writes only the prefs and leaves the shelf alone, which is why the next round still
    // finds the two cans from Start.
    CanManager::GetInstance().AddCanData("Pip", 4);
    EXPECT_EQ(prefs->GetString(CanManager::PREF_KEY), R"({"list":[{"name":"Pip","hair":4}]})");
  }
}

TEST_F(CanShelfTest, ARoomWithoutItsShelfNamesItAndBuildsNoCans) {
  prefs->SetString(CanManager::PREF_KEY, StoredList(1, 2));
  Start();
  // The shelf is looked up by path, so a new name hides it. Two pets are stored and Start built
  // their cans, so an empty list afterwards means the manager let go of the old ones.
  Find("scrollview/area/can")->SetName("can_renamed");
  ::testing::internal::CaptureStderr();
  CanManager::GetInstance().LoadAndCreateCans();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("CanManager: no 'scrollview/area/can'"), std::string::npos) << err;
  EXPECT_TRUE(CanManager::GetInstance().Cans().empty());
}

TEST_F(CanShelfTest, CyclingAddsThePetWhichShowsOnlyInTheNextRoom) {
  GameDataManager::GetInstance().SetPetName("Pip");
  Start();
  // Set after Start, because a starting room puts the pet's record back to zero.
  GameDataManager::GetInstance().customData.SetHead(5);
  Click("btn_cycling");
  EXPECT_EQ(prefs->GetString(CanManager::PREF_KEY), R"({"list":[{"name":"Pip","hair":5}]})");
  EXPECT_TRUE(ShelfCans().empty());

  ASSERT_TRUE(engine.LoadSceneNow("SceneGame"));
  Step();
  const std::vector<engine::GameObject*> cans = ShelfCans();
  ASSERT_EQ(cans.size(), 1u);
  // Head 5 in the record is stored as hair 5 and shows as head6.
  EXPECT_EQ(ShownHeads(cans[0]), std::vector<std::string>{"head6"});
}

}  // namespace
}  // namespace game
