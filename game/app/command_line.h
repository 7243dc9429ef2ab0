// The game's command line: flags for players (--data-dir, --lang, --renderer) and for
// development and tests (--headless, --script, --scene, ...).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace game {

struct LaunchOptions {
  enum class Renderer { Auto, Gpu, Software };
  enum class Ads { Demo, Off };
  enum class ConsentRegion { Other, Eea };

  bool help = false;
  bool version = false;
  bool headless = false;
  std::optional<long> frames;  // stop after this many frames
  std::string scriptPath;
  std::string eventsPath;
  std::string screenshotDir;
  std::optional<unsigned> seed;
  std::string dataDir;
  std::string lang;
  bool offline = false;
  Ads ads = Ads::Demo;
  ConsentRegion consentRegion = ConsentRegion::Other;
  Renderer renderer = Renderer::Auto;
  std::string startScene;     // empty: the start-up scene
  std::string serverAddress;  // empty: the build's; replaces the maker's server (local tests)
  std::string videoHost;      // empty: the build's; replaces the thumbnails' scheme and host
  std::string caBundle;       // empty: the system's authorities
};

struct ParseResult {
  LaunchOptions options;
  std::string error;  // one line; empty when the command line is valid
};

// Parses argv[1..]. Accepts both "--flag value" and "--flag=value".
ParseResult ParseCommandLine(const std::vector<std::string>& args);

// The text printed for --help.
std::string UsageText();

}  // namespace game
