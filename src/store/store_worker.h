// Runs JournalStore operations on one worker thread, in call order, and hands
// each result back on the default GLib main context.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "store/store_operations.h"

namespace velune {

// The answer to every request made after the worker shut down.
inline constexpr const char* kJournalClosedText =
    "El diario ya está cerrado: la operación no se realizó";

class StoreWorker {
 public:
  using Callback = std::function<void(StoreResult)>;

  // How long the store must be idle, once the page has read from it, before
  // the day's snapshot is taken.
  static constexpr std::chrono::milliseconds kIdleBeforeSnapshot{1500};

  // Does not touch the disk: the store is opened on the worker thread when
  // the first operation runs.
  explicit StoreWorker(std::string database_path,
                       std::chrono::milliseconds idle_before_snapshot = kIdleBeforeSnapshot);
  // Same as shutdown().
  ~StoreWorker();

  StoreWorker(const StoreWorker&) = delete;
  StoreWorker& operator=(const StoreWorker&) = delete;

  // Call this from the thread that runs the default main context. It
  // queues the request (whose operation is set) and returns at once; `done` runs later from that
  // main context, never from inside the call, and callbacks run in the
  // order the requests were queued.
  void run(StoreRequest request, Callback done);

  // Runs every queued operation, stops the thread, then runs the callbacks
  // still waiting, on the calling thread before returning. Operations
  // queued afterwards fail with a text saying the journal is closed.
  void shutdown();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace velune
