// Keeps a second program from opening the same journal where no session bus
// can tell it that the first one is running. Pure POSIX, no GTK.
#pragma once

#include <string>

namespace velune {

class InstanceLock {
 public:
  // Takes an exclusive lock on `path` (created when absent) without waiting.
  explicit InstanceLock(std::string path);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when this process holds the lock. The lock goes with the process,
  // so a crash never leaves it behind.
  bool held() const noexcept { return fd_ >= 0; }
  // True when another process holds it. A lock file that cannot be made at
  // all (a read-only folder) says nothing about other windows; the journal
  // in that folder cannot be written either, and the program says so.
  bool taken_by_another() const noexcept { return taken_; }

 private:
  int fd_ = -1;
  bool taken_ = false;
};

}  // namespace velune
