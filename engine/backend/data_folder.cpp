/*
 * Picks the per-user folder for saved data by trying its sources in order and taking the first
 * that holds an absolute path. The sources are passed in as functions, so the choice can be made
 * from made-up values as well as from the real environment.
 */
#include "engine/backend/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace engine {

namespace {

std::optional<std::filesystem::path> Absolute(const std::optional<std::string>& value) {
  if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
  return std::filesystem::path(*value);
}

}  // namespace

DataFolderSources DataFolderSources::System() {
  DataFolderSources s;
  s.env = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  s.passwdHome = []() -> std::optional<std::string> {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 even when no entry matches and then leaves found null, so both are
    // checked.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir) {
      return std::nullopt;
    }
    // pw_dir points into buffer, which ends with this call, so the text is copied out.
    return std::string(found->pw_dir);
  };
  return s;
}

std::optional<std::filesystem::path> UserDataFolder(const std::string& maker,
                                                    const std::string& game,
                                                    const DataFolderSources& sources) {
  std::optional<std::filesystem::path> base = Absolute(sources.env("XDG_DATA_HOME"));
  if (!base) {
    auto home = Absolute(sources.env("HOME"));
    if (!home && sources.passwdHome) home = Absolute(sources.passwdHome());
    if (home) base = *home / ".local/share";
  }
  if (!base) return std::nullopt;
  return *base / maker / game;
}

}  // namespace engine
