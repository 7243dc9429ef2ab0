#include "engine/sdk/local_consent.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "tests/engine/sdk/sdk_test_support.h"

namespace engine {
namespace {

class LocalConsentTest : public ::testing::Test {
 protected:
  LocalConsentTest() {
    static int counter = 0;
    dir = std::filesystem::temp_directory_path() /
          ("bk-consent-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    options.stateFile = dir / "consent.json";
  }
  ~LocalConsentTest() override { std::filesystem::remove_all(dir); }

  // A module as a new run makes it, on its own engine.
  std::shared_ptr<LocalConsent> Module(Engine& engine) {
    return LocalConsent::Install(engine, options);
  }
  static void Seconds(Engine& engine, double s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i)
      engine.RunFrame(1.0 / 60);
  }
  // Updates and waits; the error it completed with, if any.
  std::optional<ConsentError> Update(Engine& engine, LocalConsent& module) {
    std::atomic<bool> done = false;
    std::optional<ConsentError> error;
    module.RequestConsentInfoUpdate({}, [&](std::optional<ConsentError> e) {
      error = e;
      done = true;
    });
    Seconds(engine, options.updateLatency + 0.05);
    EXPECT_TRUE(done);
    return error;
  }

  std::filesystem::path dir;
  LocalConsentOptions options;
};

TEST_F(LocalConsentTest, StatusFollowsTheRegion) {
  for (const bool required : {false, true}) {
    SCOPED_TRACE(required);
    options.required = required;
    Engine engine;
    auto module = Module(engine);
    EXPECT_EQ(module->consentStatus(), ConsentStatus::Unknown);
    EXPECT_FALSE(Update(engine, *module));
    EXPECT_EQ(module->consentStatus(),
              required ? ConsentStatus::Required : ConsentStatus::NotRequired);
    EXPECT_EQ(module->IsConsentFormAvailable(), required);
    if (required) continue;
    // Asking for a form that is not required completes at once.
    std::atomic<int> dismissed = 0;
    module->LoadAndShowConsentFormIfRequired([&](std::optional<ConsentError>) { ++dismissed; });
    EXPECT_FALSE(module->formShown());
    Seconds(engine, 0.02);
    EXPECT_EQ(dismissed, 1);
  }
}

TEST_F(LocalConsentTest, AnswerIsKeptForTheNextRun) {
  options.required = true;
  for (const bool consent : {false, true}) {
    SCOPED_TRACE(consent);
    std::filesystem::remove(options.stateFile);
    {
      Engine engine;
      auto module = Module(engine);
      Update(engine, *module);
      std::atomic<int> dismissed = 0;
      module->LoadAndShowConsentFormIfRequired([&](std::optional<ConsentError>) { ++dismissed; });
      EXPECT_TRUE(module->formShown());
      Seconds(engine, 1);
      EXPECT_EQ(dismissed, 0);
      ASSERT_TRUE(module->Answer(consent));
      EXPECT_FALSE(module->Answer(!consent)) << "the form is down";
      Seconds(engine, 0.05);
      EXPECT_EQ(dismissed, 1);
      EXPECT_EQ(module->consentStatus(), ConsentStatus::Obtained);
      EXPECT_EQ(module->userConsented(), consent);
    }
    Engine engine;
    auto module = Module(engine);
    Update(engine, *module);
    EXPECT_EQ(module->consentStatus(), ConsentStatus::Obtained);
    EXPECT_EQ(module->userConsented(), consent);
  }
}

TEST_F(LocalConsentTest, FailingUpdateReportsAnErrorAndLeavesTheStatusUnknown) {
  options.required = true;
  options.updateFails = true;
  Engine engine;
  auto module = Module(engine);
  EXPECT_TRUE(Update(engine, *module));
  EXPECT_EQ(module->consentStatus(), ConsentStatus::Unknown);
}

// The files in `dir` set aside so far, by content.
std::multiset<std::string> SetAsideContents(const std::filesystem::path& dir) {
  std::multiset<std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.path().filename().string().starts_with("consent.json.damaged-")) continue;
    std::ifstream in(entry.path());
    contents.insert({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  }
  return contents;
}

TEST_F(LocalConsentTest, DamagedStateIsSetAsideUnderANewNameAndTheUserAskedAgain) {
  options.required = true;
  // Two damaged files within a second must not share a name.
  for (const char* damaged : {"{\"answered\": tru", "[]"}) {
    std::ofstream(options.stateFile) << damaged;
    Engine engine;
    ::testing::internal::CaptureStderr();
    auto module = Module(engine);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("consent: damaged state"), std::string::npos) << err;
    EXPECT_NE(err.find("set aside as consent.json.damaged-"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(options.stateFile));
    Update(engine, *module);
    EXPECT_EQ(module->consentStatus(), ConsentStatus::Required);
  }
  EXPECT_EQ(SetAsideContents(dir), (std::multiset<std::string>{"{\"answered\": tru", "[]"}));
}

TEST_F(LocalConsentTest, DamagedStateThatCannotBeMovedIsNotReportedAsSetAside) {
  // A file of the kernel's: readable, not consent state, and no name beside it can be made.
  options.stateFile = "/proc/version";
  Engine engine;
  ::testing::internal::CaptureStderr();
  auto module = Module(engine);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("could not be set aside"), std::string::npos) << err;
  EXPECT_EQ(err.find("set aside as"), std::string::npos) << err;
}

// The consent module's own line: a reader of the log looks for "consent:", not "ads:".
TEST(LocalConsentOptions, LatencyOutOfRangeKeepsItsDefaultWithAConsentLine) {
  const auto settings = nlohmann::json::parse(R"({"consent": {"updateLatency": 7200}})");
  ::testing::internal::CaptureStderr();
  const LocalConsentOptions o = LocalConsentOptions::FromSettings(settings);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "consent: consent/updateLatency must be between 0 and 3600; using 0.3\n");
  EXPECT_DOUBLE_EQ(o.updateLatency, LocalConsentOptions{}.updateLatency);
}

// The form is kept across loads, so it outlives a module replaced by a second Install: its
// buttons must let go of the old module rather than call into freed memory.
TEST_F(LocalConsentTest, ASecondInstallLeavesTheOldFormsButtonsUnwired) {
  options.required = true;
  Engine engine;
  test::ProvideShippedTemplates(engine);
  auto first = Module(engine);
  Update(engine, *first);
  first->LoadAndShowConsentFormIfRequired({});
  Button* button = test::ButtonAt(engine, "[ConsentForm]/btn_consent");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->OnClick.HasHandlers());

  const std::weak_ptr<LocalConsent> old = first;
  first.reset();
  auto second = Module(engine);
  ASSERT_TRUE(old.expired());
  EXPECT_FALSE(button->OnClick.HasHandlers());
  button->OnClick.Raise();  // nothing to reach: the old module is gone
  EXPECT_FALSE(second->formShown());
}

}  // namespace
}  // namespace engine
