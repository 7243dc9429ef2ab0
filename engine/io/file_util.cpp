#include "engine/io/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/io/utf8.h"

namespace engine::io_detail {
namespace {

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, int& error) {
  const int fd = OpenRetrying(path.c_str(), O_RDONLY);
  if (fd < 0) {
    error = errno;
    return std::nullopt;
  }
  std::string bytes;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return bytes;
}

bool WriteNewFileDurably(const std::filesystem::path& path, std::string_view bytes, int& error,
                         const StepHook& hook) {
  if (hook) hook("open");
  const int fd = OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) {
    error = errno;
    return false;
  }
  // Pieces of a few kilobytes, so that a test stopping before one sees a partly written file.
  constexpr std::size_t kPiece = 4096;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    if (hook) hook("write");
    const ssize_t n = ::write(fd, p, std::min(left, kPiece));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      ::close(fd);
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Disk-full and I/O errors may only show up here or at close, not at write.
  if (hook) hook("fsync");
  if (::fsync(fd) != 0) {
    error = errno;
    ::close(fd);
    return false;
  }
  if (hook) hook("close");
  if (::close(fd) != 0) {
    error = errno;
    return false;
  }
  return true;
}

bool SyncFolder(const std::filesystem::path& folder, int& error, const StepHook& hook) {
  const int fd = OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) {
    error = errno;
    return false;
  }
  if (hook) hook("fsync-dir");
  const bool ok = ::fsync(fd) == 0;
  if (!ok) error = errno;
  ::close(fd);
  return ok;
}

std::string ErrorText(int error) {
  return std::generic_category().message(error);
}

std::string OneLineMessage(std::string_view what) {
  if (what.starts_with("[json.exception.")) {
    const std::size_t end = what.find("] ");
    if (end != std::string_view::npos) what.remove_prefix(end + 2);
  }
  std::string text(what);
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return Printable(text);
}

}  // namespace engine::io_detail
