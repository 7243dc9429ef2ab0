/*
 * Installs the local SDKs on a bare engine and reads the outcome back through the engine's service
 * lookup, downcasting the ad and consent interfaces to their local classes to reach the options
 * they ended up with. One case supplies a settings file plus switches, the other a path with no
 * file behind it, so together they pin where the option values come from and which clock gets
 * installed.
 */
#include "engine/sdk/local_sdks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/monotonic_clock.h"
#include "engine/sdk/local_ad_network.h"
#include "engine/sdk/local_consent.h"
#include "tests/engine/io/io_test_support.h"

namespace engine {
namespace {

// The command line's switches win over ads.json; the file gives the rest, and each stand-in's
// reports reach the sink under its module's name.
TEST(LocalSdks, InstallsTheStandInsFromTheSettingsAndTheSwitches) {
  test::TempFolder dir;
  test::WriteFile(dir / "ads.json", R"({"network": {"fill": {"banner": 0.25}, "initLatency": 0},
                                        "consent": {"updateLatency": 2}})");
  Engine engine;
  std::vector<std::string> heard;
  LocalSdkOptions options;
  options.settingsFile = dir / "ads.json";
  options.dataDir = dir.path();
  options.adsEnabled = false;
  options.consentRequired = true;
  options.headless = true;
  InstallLocalSdks(engine, options,
                   [&](const std::string& module, const std::string& what, const nlohmann::json&) {
                     heard.push_back(module + " " + what);
                   });

  auto* ads = dynamic_cast<LocalAdNetwork*>(engine.Service<AdsSdk>());
  ASSERT_NE(ads, nullptr);
  EXPECT_FALSE(ads->options().enabled);
  EXPECT_DOUBLE_EQ(ads->options().fill[static_cast<int>(AdFormat::Banner)], 0.25);
  auto* consent = dynamic_cast<LocalConsent*>(engine.Service<ConsentSdk>());
  ASSERT_NE(consent, nullptr);
  EXPECT_TRUE(consent->options().required);
  EXPECT_DOUBLE_EQ(consent->options().updateLatency, 2);
  // No state path was given: it is built from dataDir, here the same folder as the settings file.
  EXPECT_EQ(consent->options().stateFile, dir / "consent.json");

  ads->Initialize({});
  // The whole list is compared, so installing must leave the sink silent and Initialize must
  // report once.
  EXPECT_EQ(heard, std::vector<std::string>{"ads initialize"});

  // Headless runs count time away on the engine's clock, which the script steps.
  auto* clock = engine.Service<MonotonicClock>();
  ASSERT_NE(clock, nullptr);
  // Stepping 2.5 s takes almost no wall time, so only a clock that follows the engine can agree
  // exactly.
  engine.RunFrame(2.5);
  EXPECT_DOUBLE_EQ(clock->Now(), engine.time().realTime);
}

TEST(LocalSdks, WithoutASettingsFileTheDefaultsAndTheSystemClockServe) {
  Engine engine;
  LocalSdkOptions options;
  options.settingsFile = "/nonexistent/ads.json";
  InstallLocalSdks(engine, options);
  auto* ads = dynamic_cast<LocalAdNetwork*>(engine.Service<AdsSdk>());
  ASSERT_NE(ads, nullptr);
  EXPECT_DOUBLE_EQ(ads->options().fill[static_cast<int>(AdFormat::Banner)],
                   LocalAdOptions{}.fill[static_cast<int>(AdFormat::Banner)]);
  auto* clock = engine.Service<MonotonicClock>();
  ASSERT_NE(clock, nullptr);
  engine.RunFrame(2.5);
  EXPECT_NE(clock->Now(), engine.time().realTime);  // the system's, not the engine's
}

}  // namespace
}  // namespace engine
