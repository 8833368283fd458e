// Keeps a second program from opening the same journal where no session bus
// can tell it that the first one is running. Pure POSIX, no GTK.
#pragma once

#include <string>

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

 private:
  int fd_ = -1;
};
