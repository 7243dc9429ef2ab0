// The saves folder comes from the XDG variables, HOME or the passwd entry, never from the
// current directory.
#include "engine/backend/data_folder.h"

#include <gtest/gtest.h>

#include <map>

namespace engine {
namespace {

TEST(UserDataFolder, PicksTheFirstAbsoluteSource) {
  struct Case {
    const char* what;
    // A variable missing from the map is unset, while one mapped to "" is set but empty; the rows
    // use both.
    std::map<std::string, std::string> env;
    std::optional<std::string> passwdHome;
    std::optional<std::string> expected;
  };
  // XDG_DATA_HOME already names a data folder, so M/G goes straight under it: /x/data/M/G. A home
  // folder gets .local/share in between: /pw/.local/share/M/G.
  const Case cases[] = {
      {"XDG first", {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/p"}}, "/pw", "/x/data/M/G"},
      {"then HOME", {{"HOME", "/home/p"}}, "/pw", "/home/p/.local/share/M/G"},
      {"a relative XDG is ignored",
       {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/p"}},
       "/pw",
       "/home/p/.local/share/M/G"},
      {"no HOME: the passwd home", {}, "/pw", "/pw/.local/share/M/G"},
      {"empty or relative HOME: the passwd home", {{"HOME", "."}}, "/pw", "/pw/.local/share/M/G"},
      {"nothing at all", {{"HOME", ""}}, std::nullopt, std::nullopt},
      {"a relative passwd home is no better", {}, "rel", std::nullopt},
  };
  for (const Case& c : cases) {
    DataFolderSources sources;
    // Both lookups answer from the row, so the result does not depend on the environment or
    // account running the test.
    sources.env = [&c](const char* name) -> std::optional<std::string> {
      const auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    sources.passwdHome = [&c] { return c.passwdHome; };
    const auto folder = UserDataFolder("M", "G", sources);
    if (c.expected) {
      // This has to stop the test on failure, because the next line dereferences the folder.
      ASSERT_TRUE(folder.has_value()) << c.what;
      EXPECT_EQ(folder->string(), *c.expected) << c.what;
    } else {
      EXPECT_FALSE(folder.has_value()) << c.what;
    }
  }
}

}  // namespace
}  // namespace engine
