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

constexpr size_t kLargeOperation = 8u * 1024 * 1024;
constexpr const char* kNoMemoryMessage =
    "No se pudo completar la operación del diario: no queda memoria libre";

gboolean deliver_cb(gpointer data);
void release_cb(gpointer data);

}  // namespace

struct StoreWorker::Shared : std::enable_shared_from_this<StoreWorker::Shared> {
  Shared(std::string database_path, std::chrono::milliseconds idle)
      : path(std::move(database_path)),
        idle_before_snapshot(idle),
        context(g_main_context_ref(g_main_context_default())) {}
  ~Shared() { g_main_context_unref(context); }

  // Worker thread: runs operations until asked to stop and nothing is left.
  void run_thread();
  // Any thread: queues a result and makes sure a delivery is scheduled.
  void post(StoreResult result);
  // Main thread: hands finished results to their callbacks, oldest first.
  void deliver();

  const std::string path;
  const std::chrono::milliseconds idle_before_snapshot;
  GMainContext* const context;

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<StoreRequest> pending;     // guarded by mutex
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
    std::optional<StoreRequest> op;
    {
      std::unique_lock lock(mutex);
      const auto ready = [this] { return stopping || !pending.empty(); };
      if (store && daily_due) {
        if (!wake.wait_for(lock, idle_before_snapshot, ready) || pending.empty()) {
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
      result.emplace(op->operation->run(*store, *op));
    } catch (const std::bad_alloc&) {
      result.emplace(StoreResult::failed({ErrorCode::NoMemory, kNoMemoryMessage}));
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

StoreWorker::StoreWorker(std::string database_path, std::chrono::milliseconds idle_before_snapshot)
    : shared_(std::make_shared<Shared>(std::move(database_path), idle_before_snapshot)) {
  thread_ = std::thread([shared = shared_] { shared->run_thread(); });
}

StoreWorker::~StoreWorker() { shutdown(); }

void StoreWorker::run(StoreRequest request, Callback done) {
  shared_->waiting.push_back(std::move(done));
  if (shared_->closed) {
    shared_->post(StoreResult::failed({ErrorCode::Closed, kJournalClosedText}));
    return;
  }
  {
    std::lock_guard lock(shared_->mutex);
    shared_->pending.push_back(std::move(request));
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
