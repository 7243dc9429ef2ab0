/*
 * Derives one socket name from the data folder, so that Listen can bind it and Knock can send to
 * it with nothing else shared between the copies. Knocked empties the queue, so several knocks
 * count as one. fd_ stays -1 until a bind succeeds, which Knocked and the destructor rely on.
 */
#include "engine/backend/running_copy.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>

namespace engine {

namespace {

// The address of `name` in the abstract namespace: a leading NUL, then the name, unterminated.
socklen_t AbstractAddress(const std::string& name, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::size_t length = std::min(name.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, name.data(), length);
  // Abstract names are compared over their whole length, so the zeroed tail must stay out: a
  // 3-letter name gives 2 + 1 + 3 = 6.
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

}  // namespace

std::string RunningCopyBeacon::SocketName(const std::filesystem::path& folder) {
  std::error_code ec;
  // Resolves links and dots even when the folder's last parts do not exist yet, so different
  // spellings give one name.
  std::filesystem::path path = std::filesystem::weakly_canonical(folder, ec);
  if (ec) path = folder;
  path = path.lexically_normal();
  if (!path.has_filename()) path = path.parent_path();  // "saves/" is "saves"
  // A hash keeps long folder names inside the address; the user id keeps users apart.
  return "bramblekin-" + std::to_string(getuid()) + "-" +
         std::to_string(std::hash<std::string>{}(path.string()));
}

RunningCopyBeacon::~RunningCopyBeacon() {
  if (fd_ >= 0) close(fd_);
}

bool RunningCopyBeacon::Listen(const std::filesystem::path& folder) {
  if (fd_ >= 0) return true;
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address;
  const socklen_t length = AbstractAddress(SocketName(folder), address);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool RunningCopyBeacon::Knocked() {
  if (fd_ < 0) return false;
  bool knocked = false;
  char word[16];
  while (true) {
    const ssize_t n = recv(fd_, word, sizeof word, 0);
    // A datagram may be empty, so 0 is a knock too, not an end of stream.
    if (n >= 0) {
      knocked = true;
      continue;
    }
    if (errno == EINTR) continue;
    break;  // EAGAIN: nothing more waiting
  }
  return knocked;
}

bool RunningCopyBeacon::Knock(const std::filesystem::path& folder) {
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address;
  const socklen_t length = AbstractAddress(SocketName(folder), address);
  static constexpr char kWord[] = "raise";
  // With MSG_DONTWAIT a full queue at the listener fails the send instead of blocking the caller.
  const ssize_t sent = sendto(fd, kWord, sizeof kWord - 1, MSG_DONTWAIT,
                              reinterpret_cast<const sockaddr*>(&address), length);
  close(fd);
  return sent >= 0;
}

}  // namespace engine
