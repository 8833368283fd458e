#include "store/store_worker.h"

#include <glib.h>
#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

namespace velune {

namespace {

constexpr const char* kClosedMessage = "El diario ya está cerrado: la operación no se realizó";
constexpr size_t kLargeOperation = 8u * 1024 * 1024;
constexpr std::chrono::milliseconds kIdleBeforeSnapshot{1500};
constexpr const char* kNoMemoryMessage =
    "No se pudo completar la operación del diario: no queda memoria libre";

struct Operation {
  StoreWorker::Kind kind;
  std::string key;
  std::string value;
  ListPatch patch;
  std::vector<std::pair<std::string, std::string>> entries;
};

StoreResult run_operation(JournalStore& store, const Operation& op) {
  switch (op.kind) {
    case StoreWorker::Kind::Get:
      return store.get(op.key);
    case StoreWorker::Kind::GetList:
      return store.get_list(op.key);
    case StoreWorker::Kind::GetListPart: {
      ListPart part;
      if (!parse_list_part(op.value, part))
        return StoreResult::failed("Petición al diario rechazada: «part» debe ser «FIN,CUÁNTOS»");
      return store.get_list_part(op.key, part);
    }
    case StoreWorker::Kind::Set:
      return store.set(op.key, op.value);
    case StoreWorker::Kind::SetList:
      return store.set_list(op.key, op.patch);
    case StoreWorker::Kind::Remove:
      return store.remove(op.key);
    case StoreWorker::Kind::Clear:
      return store.clear();
    case StoreWorker::Kind::SetMany:
      return store.set_many(op.entries);
    case StoreWorker::Kind::Status:
      return store.status();
    case StoreWorker::Kind::SetAside:
      return store.set_aside(op.key);
    case StoreWorker::Kind::Snapshot:
      return store.snapshot(op.value);
    case StoreWorker::Kind::ListSnapshots:
      return store.list_snapshots();
    case StoreWorker::Kind::RestoreSnapshot:
      return store.restore_snapshot(op.value);
  }
  return StoreResult::failed(kClosedMessage);
}

gboolean deliver_cb(gpointer data);
void release_cb(gpointer data);

}  // namespace

struct StoreWorker::Shared : std::enable_shared_from_this<StoreWorker::Shared> {
  explicit Shared(std::string database_path)
      : path(std::move(database_path)), context(g_main_context_ref(g_main_context_default())) {}
  ~Shared() { g_main_context_unref(context); }

  // Worker thread: runs operations until asked to stop and nothing is left.
  void run_thread();
  // Any thread: queues a result and makes sure a delivery is scheduled.
  void post(StoreResult result);
  // Main thread: hands finished results to their callbacks, oldest first.
  void deliver();

  const std::string path;
  GMainContext* const context;

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Operation> pending;     // guarded by mutex
  std::deque<StoreResult> finished;  // guarded by mutex
  bool stopping = false;             // guarded by mutex
  bool delivery_scheduled = false;   // guarded by mutex

  // Touched only on the main thread, so callbacks (and whatever they hold,
  // such as references to WebKit objects) never cross to the worker.
  std::deque<Callback> waiting;
  bool closed = false;
};

void StoreWorker::Shared::run_thread() {
  // Opened here rather than in the constructor so that creating the worker
  // at start-up costs no disk access on the main thread.
  std::unique_ptr<JournalStore> store;
  // The day's snapshot waits until the page has read its journal and the
  // store has been idle a moment, so it never holds up the first reads; a
  // window closed before then takes it on the way out.
  bool daily_due = true;
  for (;;) {
    std::optional<Operation> op;
    {
      std::unique_lock lock(mutex);
      const auto ready = [this] { return stopping || !pending.empty(); };
      if (store && daily_due) {
        if (!wake.wait_for(lock, kIdleBeforeSnapshot, ready) || pending.empty()) {
          lock.unlock();
          daily_due = false;
          store->take_daily_snapshot();
          continue;
        }
      } else {
        wake.wait(lock, ready);
      }
      if (pending.empty()) return;
      op.emplace(std::move(pending.front()));
      pending.pop_front();
    }
    std::optional<StoreResult> result;
    try {
      if (!store) store = std::make_unique<JournalStore>(path);
      result.emplace(run_operation(*store, *op));
    } catch (const std::bad_alloc&) {
      result.emplace(StoreResult::failed(kNoMemoryMessage));
    }
    const bool large = op->value.size() + op->patch.put.size() * 2048 > kLargeOperation;
    op.reset();
    // A whole journal passes through here now and then; hand the memory of
    // its copies back to the system rather than keep it for the next one.
    if (large) malloc_trim(0);
    post(std::move(*result));
  }
}

void StoreWorker::Shared::post(StoreResult result) {
  bool schedule = false;
  {
    std::lock_guard lock(mutex);
    finished.push_back(std::move(result));
    schedule = !delivery_scheduled;
    delivery_scheduled = true;
  }
  if (!schedule) return;
  // An attached idle source always runs on the thread iterating the context;
  // g_main_context_invoke could instead run the callback right here on the
  // worker when the main loop is not running at that moment.
  GSource* source = g_idle_source_new();
  // Default rather than idle priority: a page waiting on its save should not
  // queue behind redraws.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_static_name(source, "velune store results");
  g_source_set_callback(source, deliver_cb, new std::shared_ptr<Shared>(shared_from_this()),
                        release_cb);
  g_source_attach(source, context);
  g_source_unref(source);
}

void StoreWorker::Shared::deliver() {
  // One result at a time with the lock released around the callback, so a
  // callback may queue more work or shut the worker down without breaking
  // the order.
  for (;;) {
    std::optional<StoreResult> result;
    {
      std::lock_guard lock(mutex);
      if (finished.empty()) {
        delivery_scheduled = false;
        return;
      }
      result.emplace(std::move(finished.front()));
      finished.pop_front();
    }
    Callback done = std::move(waiting.front());
    waiting.pop_front();
    if (done) done(std::move(*result));
  }
}

namespace {

gboolean deliver_cb(gpointer data) {
  (*static_cast<std::shared_ptr<StoreWorker::Shared>*>(data))->deliver();
  return G_SOURCE_REMOVE;
}

void release_cb(gpointer data) { delete static_cast<std::shared_ptr<StoreWorker::Shared>*>(data); }

}  // namespace

StoreWorker::StoreWorker(std::string database_path)
    : shared_(std::make_shared<Shared>(std::move(database_path))) {
  thread_ = std::thread([shared = shared_] { shared->run_thread(); });
}

StoreWorker::~StoreWorker() { shutdown(); }

void StoreWorker::get(std::string key, Callback done) {
  enqueue(Kind::Get, std::move(key), {}, {}, std::move(done));
}

void StoreWorker::get_list(std::string key, Callback done) {
  enqueue(Kind::GetList, std::move(key), {}, {}, std::move(done));
}

void StoreWorker::get_list_part(std::string key, std::string part, Callback done) {
  enqueue(Kind::GetListPart, std::move(key), std::move(part), {}, std::move(done));
}

void StoreWorker::set(std::string key, std::string value, Callback done) {
  enqueue(Kind::Set, std::move(key), std::move(value), {}, std::move(done));
}

void StoreWorker::set_list(std::string key, ListPatch patch, Callback done) {
  enqueue(Kind::SetList, std::move(key), {}, std::move(patch), std::move(done));
}

void StoreWorker::remove(std::string key, Callback done) {
  enqueue(Kind::Remove, std::move(key), {}, {}, std::move(done));
}

void StoreWorker::clear(Callback done) { enqueue(Kind::Clear, {}, {}, {}, std::move(done)); }

void StoreWorker::set_many(std::vector<std::pair<std::string, std::string>> entries,
                           Callback done) {
  enqueue(Kind::SetMany, {}, {}, {}, std::move(done), std::move(entries));
}

void StoreWorker::status(Callback done) { enqueue(Kind::Status, {}, {}, {}, std::move(done)); }

void StoreWorker::set_aside(std::string key, Callback done) {
  enqueue(Kind::SetAside, std::move(key), {}, {}, std::move(done));
}

void StoreWorker::snapshot(std::string reason, Callback done) {
  enqueue(Kind::Snapshot, {}, std::move(reason), {}, std::move(done));
}

void StoreWorker::list_snapshots(Callback done) {
  enqueue(Kind::ListSnapshots, {}, {}, {}, std::move(done));
}

void StoreWorker::restore_snapshot(std::string name, Callback done) {
  enqueue(Kind::RestoreSnapshot, {}, std::move(name), {}, std::move(done));
}

void StoreWorker::enqueue(Kind kind, std::string key, std::string value, ListPatch patch,
                          Callback done, std::vector<std::pair<std::string, std::string>> entries) {
  shared_->waiting.push_back(std::move(done));
  if (shared_->closed) {
    shared_->post(StoreResult::failed(kClosedMessage));
    return;
  }
  {
    std::lock_guard lock(shared_->mutex);
    shared_->pending.push_back(
        Operation{kind, std::move(key), std::move(value), std::move(patch), std::move(entries)});
  }
  shared_->wake.notify_one();
}

void StoreWorker::shutdown() {
  if (shared_->closed) return;
  shared_->closed = true;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
  }
  shared_->wake.notify_one();
  if (thread_.joinable()) thread_.join();
  // A callback may destroy this worker; keep the state alive until the
  // last one has run.
  const std::shared_ptr<Shared> keep = shared_;
  keep->deliver();
}

}  // namespace velune
