/*
 * Reads and writes whole files through POSIX calls, moves a file out of the way under a new name,
 * and words errors for display. The file operations report failure through their return value and
 * put the errno value in error, which is untouched on success unless SetAside had to clean up. For
 * a new file to survive a power loss, WriteNewFileDurably comes first and SyncFolder on its folder
 * after it, since the folder entry is stored separately.
 */
#include "engine/io/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>

#include "engine/io/utf8.h"

namespace engine::io_detail {
namespace {

// A signal can interrupt open, so EINTR means try again. O_CLOEXEC keeps the descriptor from
// leaking into programs started later; mode counts only with O_CREAT.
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
      // errno is saved before close, which may overwrite it.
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
  // O_EXCL makes an existing name fail with EEXIST instead of being overwritten.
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
    // The hook runs before each write attempt, a retry after EINTR included.
    if (hook) hook("write");
    const ssize_t n = ::write(fd, p, std::min(left, kPiece));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      ::close(fd);
      return false;
    }
    // write may take less than asked, so the rest is worked out from n: 10000 bytes go out as
    // 4096, 4096 and 1808 when each write is complete.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Disk-full and I/O errors may only show up here or at close, not at write.
  if (::fsync(fd) != 0) {
    error = errno;
    ::close(fd);
    return false;
  }
  // Unlike "open" and "write", this step is announced once it has succeeded; "close" is announced
  // before it happens.
  if (hook) hook("fsync");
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
  const bool ok = ::fsync(fd) == 0;
  if (!ok) error = errno;
  ::close(fd);
  if (ok && hook) hook("fsync-dir");
  return ok;
}

std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file, int& error) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &local);
  const std::string base = file.string() + ".damaged-" + stamp;
  for (int n = 1; n < 1000; ++n) {
    // The first try has no number, later ones end in -2 up to -999. The target is in the same
    // folder as the file, so link and rename stay within one file system.
    const std::filesystem::path target = n == 1 ? base : base + "-" + std::to_string(n);
    // link() refuses to replace an existing name, which rename() would do silently.
    if (::link(file.c_str(), target.c_str()) == 0) {
      if (::unlink(file.c_str()) == 0) return target;
      error = errno;  // still under its own name: say so rather than leave two names
      ::unlink(target.c_str());
      return std::nullopt;
    }
    // Must directly follow the failed link, while errno is still its own. A missing file also gets
    // past this test, and rename below then reports ENOENT.
    if (errno == EEXIST) continue;
    // Folders without hard links: check, then rename.
    std::error_code ec;
    if (std::filesystem::exists(target, ec)) continue;
    if (::rename(file.c_str(), target.c_str()) == 0) return target;
    error = errno;
    return std::nullopt;
  }
  error = EEXIST;
  return std::nullopt;
}

std::string ErrorText(int error) {
  return std::generic_category().message(error);
}

std::string OneLineMessage(std::string_view what) {
  // Drops a prefix like "[json.exception.parse_error.101] " up to and including the space; without
  // a closing "] " the text is kept whole.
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
