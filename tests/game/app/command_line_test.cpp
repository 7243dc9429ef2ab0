/*
 * Tests the command line parser, which returns an options structure together with an error string.
 * An empty error means success. The tests cover accepted flags in both spellings, refused input
 * with the form its message must take, and language codes that must pass through unchanged.
 */
#include "game/app/command_line.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(CommandLine, ParsesFlagsWithSpaceOrEquals) {
  // Values come both as a separate argument and after an equals sign. "--headless" and "--offline"
  // are each followed by another flag, which they must not swallow as a value.
  const auto r = ParseCommandLine({"--headless", "--frames", "120", "--script=a.txt", "--seed=7",
                                   "--ads", "off", "--consent-region=eea", "--renderer=software",
                                   "--scene", "SceneGame", "--data-dir", "/tmp/x", "--offline",
                                   "--server", "https://127.0.0.1:8443",
                                   "--video-host=https://v.example", "--ca-bundle", "/tmp/ca.pem"});
  // Stops here on a parse error, since the option values below would then mean nothing.
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.frames, 120);
  EXPECT_EQ(r.options.scriptPath, "a.txt");
  EXPECT_EQ(r.options.seed, 7u);
  EXPECT_EQ(r.options.ads, LaunchOptions::Ads::Off);
  EXPECT_EQ(r.options.consentRegion, LaunchOptions::ConsentRegion::Eea);
  EXPECT_EQ(r.options.renderer, LaunchOptions::Renderer::Software);
  EXPECT_EQ(r.options.startScene, "SceneGame");
  EXPECT_EQ(r.options.dataDir, "/tmp/x");
  EXPECT_TRUE(r.options.offline);
  EXPECT_EQ(r.options.serverAddress, "https://127.0.0.1:8443");
  EXPECT_EQ(r.options.videoHost, "https://v.example");
  EXPECT_EQ(r.options.caBundle, "/tmp/ca.pem");
}

TEST(CommandLine, ShortHelpIsHelp) {
  const auto r = ParseCommandLine({"-h"});
  EXPECT_EQ(r.error, "");
  EXPECT_TRUE(r.options.help);
}

TEST(CommandLine, BadInputIsOneLineError) {
  // The cases cover unknown flags, missing or empty values, numbers that are malformed or
  // negative, choices outside the known set, a value given to a plain switch, malformed language
  // codes, a stray word, and addresses that do not use https. The language "../ko" must fail
  // although "ko" alone is accepted.
  const std::vector<std::vector<std::string>> bad = {{"--nope"},
                                                     {"-x"},
                                                     {"--frames"},
                                                     {"--frames", "ten"},
                                                     {"--frames=-1"},
                                                     {"--ads=maybe"},
                                                     {"--renderer", "vga"},
                                                     {"--headless=1"},
                                                     {"--consent-region=mars"},
                                                     {"--seed", "-3"},
                                                     {"--script="},
                                                     {"--data-dir", ""},
                                                     {"--lang="},
                                                     {"--lang", "e"},
                                                     {"--lang", "../ko"},
                                                     {"--lang", "es ES"},
                                                     {"--lang", "ko_"},
                                                     {"stray"},
                                                     {"--server", "http://127.0.0.1"},
                                                     {"--video-host=file:///tmp"}};
  for (const auto& args : bad) {
    const auto r = ParseCommandLine(args);
    EXPECT_FALSE(r.error.empty()) << args[0];
    // The message must fit on one line, so it may not contain a line break.
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    // The caller adds the pointer to --help once.
    EXPECT_EQ(r.error.find("--help"), std::string::npos) << r.error;
  }
}

TEST(CommandLine, LangTakesAnyLanguageCodeASystemCouldReport) {
  for (const char* code : {"en", "es", "ko", "fr", "es_ES.UTF-8", "zh-Hant-TW", "sr_RS"}) {
    const auto r = ParseCommandLine({"--lang", code});
    EXPECT_EQ(r.error, "") << code;
    // The code is kept exactly as given: "es_ES.UTF-8" is not shortened to "es" here.
    EXPECT_EQ(r.options.lang, code);
  }
}

}  // namespace
}  // namespace game
