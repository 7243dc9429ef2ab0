// An advisory lock (flock) on a folder, held from Take until the object goes away, so that a
// second copy of the game started on the same data folder stops before it reads or writes a
// save there. Only processes that ask for the lock are kept out. The kernel releases it when
// the process ends, however it ends, so a crash never leaves the folder locked.
#pragma once

#include <filesystem>

namespace engine {

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Locks `folder` (made when missing) without waiting. False, with one "prefs: ... in use"
  // line on stderr, only when another holder has it; a folder that cannot be locked at all (a
  // file system without locks) gets one line and true, since refusing to start would be worse.
  bool Take(const std::filesystem::path& folder);
  // True while this object holds a lock.
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace engine
