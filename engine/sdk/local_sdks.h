// Puts the SDK stand-ins of a desktop run into an engine: the local ad network as the AdsSdk,
// the local consent module as the ConsentSdk, and the clock that measures time away.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"

namespace engine {

struct LocalSdkOptions {
  std::filesystem::path settingsFile;  // ads.json; missing: the built-in defaults
  std::filesystem::path dataDir;       // where the consent module keeps its answer
  bool adsEnabled = true;              // false: the network never fills (--ads=off)
  bool consentRequired = false;        // the region asks for consent (--consent-region=eea)
  bool offline = false;                // loads fail as without a network
  bool headless = false;               // time away on the engine's clock, not the system's
  std::uint32_t seed = 1;
};

// `sink` hears what the stand-ins do ("ads" or "consent", what, data), for the event log.
void InstallLocalSdks(Engine& engine, const LocalSdkOptions& options,
                      std::function<void(const std::string& module, const std::string& what,
                                         const nlohmann::json& data)>
                          sink = {});

}  // namespace engine
