// Where the saves live: the XDG data folder, "<data home>/<maker>/<game>". Never relative to the
// current directory, which for a launcher or a desktop file is anywhere at all.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine {

struct DataFolderSources {
  // An environment variable's value, or nullopt when unset.
  std::function<std::optional<std::string>(const char* name)> env;
  // The home folder in the user's passwd entry, or nullopt when there is none.
  std::function<std::optional<std::string>()> passwdHome;

  // The process's environment and getpwuid_r.
  static DataFolderSources System();
};

// $XDG_DATA_HOME, else $HOME/.local/share, else the passwd home's .local/share, with
// "<maker>/<game>" appended. Relative values are skipped, as the XDG rules say. nullopt when
// none of them gives an absolute folder.
std::optional<std::filesystem::path> UserDataFolder(const std::string& maker,
                                                    const std::string& game,
                                                    const DataFolderSources& sources);

}  // namespace engine
