#include "game/services/ad_mob_gdpr_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/net/link_opener.h"
#include "tests/game/fake_ads_sdk.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::ConsentStatus;

class ConsentTest : public testing::GameTest {
 protected:
  ConsentTest() {
    engine.Provide<engine::ConsentSdk>(module);
    engine.Provide<engine::AdsSdk>(ads);
  }

  AdMobGDPRManager& Consent() { return AdMobGDPRManager::GetInstance(); }
  void Init() {
    Consent().Init([this] { ++calls; });
  }
  int Recorded() const { return prefs->GetInt("gdpr_consent_status", -1); }
  // Both metadata keys of the mediated network, which must agree with the preference.
  void ExpectMediation(int expected) {
    for (const char* key : {"gdpr.consent", "privacy.consent"}) {
      SCOPED_TRACE(key);
      if (expected < 0) {
        EXPECT_EQ(ads->mediation.count(key), 0u);
      } else {
        ASSERT_EQ(ads->mediation.count(key), 1u);
        EXPECT_EQ(ads->mediation[key], expected == 1);
      }
    }
  }

  std::shared_ptr<testing::FakeConsent> module = std::make_shared<testing::FakeConsent>();
  std::shared_ptr<testing::FakeAdsSdk> ads = std::make_shared<testing::FakeAdsSdk>();
  int calls = 0;
};

TEST_F(ConsentTest, OfflineCallsBackAtOnceAndAsksNothing) {
  engine.Provide(std::make_shared<engine::Reachability>(true));
  Init();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(module->updates, 0);
  Frames(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Recorded(), -1);
}

TEST_F(ConsentTest, NotRequiredRecordsConsentAndCallsBackOnTheNextFrame) {
  Init();
  EXPECT_FALSE(module->underAge);
  module->FinishUpdate(ConsentStatus::NotRequired);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Recorded(), -1) << "recorded off the main thread's frame";
  Frame();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(module->formsShown, 0);
  EXPECT_EQ(Recorded(), 1);
  ExpectMediation(1);
}

// The answer recorded is the one the user gave; a refusal is not passed on as consent.
TEST_F(ConsentTest, FormAnswerIsRecordedAsGiven) {
  for (const bool consent : {true, false}) {
    SCOPED_TRACE(consent);
    prefs->DeleteAll();
    ads->mediation.clear();
    calls = 0;
    module->status = ConsentStatus::Unknown;
    Init();
    module->FinishUpdate(ConsentStatus::Required);
    Frame();
    ASSERT_TRUE(module->pendingForm);
    Frames(3);
    EXPECT_EQ(calls, 0) << "start-up waits for the form";
    module->DismissForm(ConsentStatus::Obtained, consent);
    Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Recorded(), consent ? 1 : 0);
    ExpectMediation(consent ? 1 : 0);
  }
}

TEST_F(ConsentTest, AnswerGivenInAnEarlierRunIsRecordedAsGiven) {
  module->consented = false;
  Init();
  module->FinishUpdate(ConsentStatus::Obtained);
  Frame();
  EXPECT_EQ(module->formsShown, 0);
  EXPECT_EQ(Recorded(), 0);
  ExpectMediation(0);
}

TEST_F(ConsentTest, FormDismissedWhileStillRequiredAsksAgain) {
  Init();
  module->FinishUpdate(ConsentStatus::Required);
  Frame();
  module->DismissForm(ConsentStatus::Required, false);
  Frame();
  EXPECT_EQ(module->updates, 2);
  module->FinishUpdate(ConsentStatus::Required);
  Frame();
  EXPECT_EQ(module->formsShown, 2);
  module->DismissForm(ConsentStatus::Obtained, true);
  Frame();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Recorded(), 1);
}

// Whatever goes wrong, start-up goes on a frame later with nothing recorded: an update error, a
// required form that is not available, a form error, and a form that leaves the status
// unknown (asking again would repeat forever and the logo would never leave).
TEST_F(ConsentTest, FailuresEndTheFlowWithoutRecording) {
  enum class Fault { UpdateError, NoForm, FormError, StatusUnknownAfterForm };
  for (const Fault fault :
       {Fault::UpdateError, Fault::NoForm, Fault::FormError, Fault::StatusUnknownAfterForm}) {
    SCOPED_TRACE(static_cast<int>(fault));
    calls = 0;
    module->status = ConsentStatus::Unknown;
    module->formAvailable = fault != Fault::NoForm;
    const int updatesBefore = module->updates;
    Init();
    if (fault == Fault::UpdateError) {
      module->FinishUpdate(ConsentStatus::Unknown, engine::ConsentError{1, "offline"});
    } else if (fault == Fault::NoForm) {
      module->FinishUpdate(ConsentStatus::Required);
    } else {
      module->FinishUpdate(ConsentStatus::Required);
      Frame();
      if (fault == Fault::FormError)
        module->DismissForm(ConsentStatus::Required, false, engine::ConsentError{2, "form"});
      if (fault == Fault::StatusUnknownAfterForm)
        module->DismissForm(ConsentStatus::Unknown, false);
    }
    EXPECT_EQ(calls, 0);
    Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(module->updates, updatesBefore + 1);
    EXPECT_EQ(Recorded(), -1);
    ExpectMediation(-1);
  }
}

// The module completes on its own thread; the preference store is only touched by the frame.
TEST_F(ConsentTest, CompletionOnAnotherThreadIsTakenOverByTheFrame) {
  Init();
  std::thread moduleThread([this] { module->FinishUpdate(ConsentStatus::NotRequired); });
  moduleThread.join();
  EXPECT_EQ(Recorded(), -1);
  EXPECT_EQ(calls, 0);
  Frame();
  EXPECT_EQ(Recorded(), 1);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace game
