/*
 * Guards a folder with an flock on a descriptor opened on the folder itself. Take stores that
 * descriptor in fd_ only once the lock is granted, so -1 means nothing is held. Moving hands the
 * descriptor over, and closing it gives the lock up.
 */
#include "engine/io/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "engine/io/file_util.h"
#include "engine/io/utf8.h"

namespace engine {

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool FolderLock::Take(const std::filesystem::path& folder) {
  // An earlier lock goes first: flock treats separate opens as separate holders, so taking the
  // same folder again would otherwise clash with this object's own descriptor.
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  const std::string shown = Printable(folder.string());
  std::error_code ec;
  // ec goes unread: if the folder is still missing, the open below fails and reports it.
  std::filesystem::create_directories(folder, ec);
  // The folder itself is locked, so no lock file is ever left among the saves.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    // The store will report the folder itself; there is nothing to guard yet.
    std::fprintf(stderr, "prefs: cannot lock %s (%s); a second copy would not be stopped\n",
                 shown.c_str(), io_detail::ErrorText(errno).c_str());
    return true;
  }
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    fd_ = fd;
    return true;
  }
  // Saved before close, which may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) {
    std::fprintf(stderr, "prefs: %s is in use by another copy of the game; quitting\n",
                 shown.c_str());
    return false;
  }
  std::fprintf(stderr, "prefs: cannot lock %s (%s); a second copy would not be stopped\n",
               shown.c_str(), io_detail::ErrorText(error).c_str());
  return true;
}

}  // namespace engine
