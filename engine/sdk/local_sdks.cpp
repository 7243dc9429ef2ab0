#include "engine/sdk/local_sdks.h"

#include <system_error>

#include "engine/core/monotonic_clock.h"
#include "engine/io/settings.h"
#include "engine/sdk/local_ad_network.h"
#include "engine/sdk/local_consent.h"

namespace engine {

void InstallLocalSdks(
    Engine& engine, const LocalSdkOptions& options,
    std::function<void(const std::string&, const std::string&, const nlohmann::json&)> sink) {
  nlohmann::json settings = nlohmann::json::object();
  std::error_code ec;
  // With the error code passed in, a failed lookup counts as a missing file instead of throwing.
  if (!options.settingsFile.empty() && std::filesystem::exists(options.settingsFile, ec)) {
    if (auto loaded = LoadSettings(options.settingsFile)) settings = std::move(*loaded);
  }

  LocalAdOptions ads = LocalAdOptions::FromSettings(settings);
  ads.enabled = options.adsEnabled;
  ads.offline = options.offline;
  ads.seed = options.seed;
  LocalAdNetwork::Install(engine, ads, [sink](const std::string& what, const nlohmann::json& d) {
    if (sink) sink("ads", what, d);
  });

  LocalConsentOptions consent = LocalConsentOptions::FromSettings(settings);
  consent.required = options.consentRequired;
  if (!options.dataDir.empty()) consent.stateFile = options.dataDir / "consent.json";
  LocalConsent::Install(engine, consent, [sink](const std::string& what, const nlohmann::json& d) {
    if (sink) sink("consent", what, d);
  });

  // The type is spelled out because deduction would otherwise pick the derived clock type.
  if (options.headless)
    engine.Provide<MonotonicClock>(std::make_shared<EngineRealClock>(engine.time()));
  else
    engine.Provide(std::make_shared<MonotonicClock>());
}

}  // namespace engine
