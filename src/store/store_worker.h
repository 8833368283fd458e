// Runs JournalStore operations on one worker thread, in call order, and hands
// each result back on the default GLib main context.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "store/journal_store.h"

namespace velune {

class StoreWorker {
 public:
  using Callback = std::function<void(StoreResult)>;

  // Does not touch the disk: the store is opened on the worker thread when
  // the first operation runs.
  explicit StoreWorker(std::string database_path);
  // Same as shutdown().
  ~StoreWorker();

  StoreWorker(const StoreWorker&) = delete;
  StoreWorker& operator=(const StoreWorker&) = delete;

  // Call these from the thread that runs the default main context. Each
  // queues the operation with its arguments as they are now and returns at
  // once; `done` runs later from that main context, never from inside the
  // call, and callbacks run in the order the operations were queued.
  void get(std::string key, Callback done);
  void get_list(std::string key, Callback done);
  // `part` as parse_list_part reads it ("END,COUNT").
  void get_list_part(std::string key, std::string part, Callback done);
  void set(std::string key, std::string value, Callback done);
  void set_list(std::string key, ListPatch patch, Callback done);
  void remove(std::string key, Callback done);
  void clear(Callback done);
  // All the pairs in one transaction.
  void set_many(std::vector<std::pair<std::string, std::string>> entries, Callback done);
  // The journal's keeping: how it opened, a stored value copied aside to a
  // file, and the snapshots. Each answers with a JSON text (see
  // JournalStore).
  void status(Callback done);
  void set_aside(std::string key, Callback done);
  void snapshot(std::string reason, Callback done);
  void list_snapshots(Callback done);
  void restore_snapshot(std::string name, Callback done);

  // Runs every queued operation, stops the thread, then runs the callbacks
  // still waiting, on the calling thread before returning. Operations
  // queued afterwards fail with a text saying the journal is closed.
  void shutdown();

  enum class Kind {
    Get, GetList, GetListPart, Set, SetList, Remove, Clear, SetMany,
    Status, SetAside, Snapshot, ListSnapshots, RestoreSnapshot
  };
  // The kinds whose answer is a JSON text for the page to parse.
  static bool answers_json(Kind kind) { return kind >= Kind::Status; }
  struct Shared;

 private:
  void enqueue(Kind kind, std::string key, std::string value, ListPatch patch, Callback done,
               std::vector<std::pair<std::string, std::string>> entries = {});

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace velune
