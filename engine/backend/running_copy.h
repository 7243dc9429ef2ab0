// How a second copy of the game, stopped because the data folder is in use, asks the copy that
// holds it to come to the front: the running copy listens on a local datagram socket named after
// the folder, and the second sends it one word. The socket lives in the abstract namespace, so no
// file is ever left among the saves, and the kernel drops it when the process ends.
//
// What arrives is never read beyond "a copy knocked": any local process may knock, and all it
// can do is raise the window.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class RunningCopyBeacon {
 public:
  RunningCopyBeacon() = default;
  ~RunningCopyBeacon();
  RunningCopyBeacon(const RunningCopyBeacon&) = delete;
  RunningCopyBeacon& operator=(const RunningCopyBeacon&) = delete;

  // Starts listening for knocks on `folder` (the data folder this copy holds). False when the
  // socket cannot be had; the game runs on, only unreachable.
  bool Listen(const std::filesystem::path& folder);
  // Whether a copy knocked since the last call. Never waits; main thread.
  bool Knocked();

  // Asks the copy listening on `folder` to come to the front. False when none listens.
  static bool Knock(const std::filesystem::path& folder);

  // The socket's name for `folder` (without the leading NUL of the abstract namespace).
  static std::string SocketName(const std::filesystem::path& folder);

 private:
  int fd_ = -1;
};

}  // namespace engine
