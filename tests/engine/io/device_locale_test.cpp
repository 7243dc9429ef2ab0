/*
 * Checks how locale names are collected from environment variables and how one name is split into
 * language and subtags. The environment is a map passed in through a lookup function, so the real
 * process environment is neither read nor changed.
 */
#include "engine/io/device_locale.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(DeviceLocale, EnvironmentInOverrideOrderSkippingTheDefaultLocale) {
  struct Case {
    std::map<std::string, std::string> env;
    std::vector<std::string> expected;
  };
  // LC_ALL comes before LC_MESSAGES, and LANG is last. C, POSIX and empty values are skipped, even
  // with an encoding attached as in C.UTF-8.
  const Case cases[] = {
      {{{"LANG", "es_ES.UTF-8"}}, {"es_ES.UTF-8"}},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ko_KR.UTF-8"}}, {"ko_KR.UTF-8", "en_US.UTF-8"}},
      {{{"LANG", "es_ES"}, {"LC_MESSAGES", "ko_KR"}, {"LC_ALL", "fr_FR"}},
       {"fr_FR", "ko_KR", "es_ES"}},
      {{{"LANG", "C.UTF-8"}, {"LC_ALL", "POSIX"}, {"LC_MESSAGES", ""}}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    // Gives nullptr for an unset name, as getenv does. The returned pointer refers to the string
    // in the case table, which outlives the call.
    const auto get = [&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(LocalesFromEnvironment(get), c.expected);
  }
}

TEST(DeviceLocale, TagSplitsIntoLanguageAndSubtags) {
  struct Case {
    const char* tag;
    const char* language;
    std::vector<std::string> subtags;
  };
  // Both '_' and '-' separate parts, and anything from '.' or '@' on is dropped. The language is
  // lowercased, while subtags keep their case.
  const Case cases[] = {
      {"es_ES.UTF-8", "es", {"ES"}},
      {"zh-Hant-TW", "zh", {"Hant", "TW"}},
      {"sr_RS@latin", "sr", {"RS"}},
      {"KO", "ko", {}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const LocaleParts parts = SplitLocaleTag(c.tag);
    EXPECT_EQ(parts.language, c.language);
    EXPECT_EQ(parts.subtags, c.subtags);
  }
}

}  // namespace
}  // namespace engine
