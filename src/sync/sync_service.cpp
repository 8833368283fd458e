/*
 * Keeps one main-thread Service that holds the task runner, the page notifier, the lazily made
 * engine, the folder being synced, one directory monitor per watched folder and a debounce timer.
 * Every page request goes through with_engine, which queues work on the store's thread and, back
 * on the main thread, runs an optional follow-up before answering. Folder and journal changes
 * restart the timer, whose expiry starts a background pass; the running and again flags keep one
 * background pass at a time and fold requests made meanwhile into one more. Monitors are rebuilt
 * after start, stop, a changed folder and every pass.
 */
#include "sync/sync_service.h"

#include <gio/gio.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "store/json_text.h"
#include "sync/sync_engine.h"

namespace velune::sync {

namespace {

// The engine lives on the store's thread: it is made by the first task and
// only ever touched by tasks.
struct EngineHolder {
  std::string ledger_path;
  std::unique_ptr<SyncEngine> engine;
  SyncEngine& get() {
    // Only ever called inside a task, so the engine is built from ledger_path on the store's
    // thread and reused by every later task.
    if (!engine) engine = std::make_unique<SyncEngine>(ledger_path);
    return *engine;
  }
};

struct Service {
  TaskRunner run;
  PageNotifier notify;
  // Each queued task captures its own copy, so the holder and its engine stay alive until the task
  // has run, even if install replaces this pointer.
  std::shared_ptr<EngineHolder> holder;
  // Empty means sync is off: schedule and background_pass then do nothing and refresh_monitors
  // releases every monitor.
  std::string folder;  // as last told by the engine
  // Keyed by directory path; each holds a reference that refresh_monitors releases once its path
  // is no longer wanted.
  std::map<std::string, GFileMonitor*> monitors;
  // Id of the pending debounce source, 0 when none.
  guint timer = 0;
  // running is true from the moment a background pass is queued until after_pass; again records
  // that another was asked for meanwhile, so after_pass starts exactly one more.
  bool running = false;
  bool again = false;
};

Service& service() {
  static Service instance;
  return instance;
}

// g_get_real_time gives microseconds; dividing by 1000 gives the milliseconds Stamp uses, e.g.
// 2,500,000 µs becomes 2,500 ms.
long long now_ms() { return g_get_real_time() / 1000; }

// Does nothing until sync_service_set_notifier has given a notifier.
void notify(const char* type) {
  if (service().notify) service().notify(json_object_with("type", type));
}

void monitor_changed_cb(GFileMonitor*, GFile* file, GFile*, GFileMonitorEvent event, gpointer);

// A monitor on each folder the sync reads, so a file another program puts
// anywhere in it is noticed.
void refresh_monitors() {
  Service& s = service();
  std::vector<std::string> wanted;
  // With no folder the list stays empty, so every existing monitor is released below.
  if (!s.folder.empty()) {
    wanted = {s.folder, s.folder + "/devices", s.folder + "/profiles"};
    if (GDir* profiles = g_dir_open((s.folder + "/profiles").c_str(), 0, nullptr)) {
      while (const char* name = g_dir_read_name(profiles)) {
        // Hidden entries are skipped; plain files among the rest are dropped by the directory test
        // below.
        if (name[0] == '.') continue;
        const std::string dir = s.folder + "/profiles/" + name;
        wanted.push_back(dir);
        wanted.push_back(dir + "/dreams");
      }
      g_dir_close(profiles);
    }
  }
  std::map<std::string, GFileMonitor*> kept;
  for (const std::string& path : wanted) {
    // A folder that does not exist yet, such as a new profile's dreams, is skipped; since this
    // runs after every pass, it is watched once it appears.
    if (!g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) continue;
    // A monitor still wanted is moved out of the old map, so whatever remains there afterwards is
    // exactly what must be released.
    auto at = s.monitors.find(path);
    if (at != s.monitors.end()) {
      kept.emplace(path, at->second);
      s.monitors.erase(at);
      continue;
    }
    g_autoptr(GFile) dir = g_file_new_for_path(path.c_str());
    // WATCH_MOVES reports a rename as one RENAMED event naming both files, which the callback
    // relies on. A monitor that cannot be made is skipped and tried again at the next refresh.
    GFileMonitor* monitor = g_file_monitor_directory(dir, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    if (!monitor) continue;
    g_signal_connect(monitor, "changed", G_CALLBACK(monitor_changed_cb), nullptr);
    kept.emplace(path, monitor);
  }
  for (auto& [path, monitor] : s.monitors) {
    // Cancelled before the last unref so no further change is reported for a folder no longer
    // watched.
    g_file_monitor_cancel(monitor);
    g_object_unref(monitor);
  }
  s.monitors = std::move(kept);
}

void background_pass();

gboolean timer_cb(gpointer) {
  // Cleared first: returning G_SOURCE_REMOVE removes this source, so the stored id must not be
  // passed to g_source_remove later.
  service().timer = 0;
  background_pass();
  return G_SOURCE_REMOVE;
}

// Debounces by restarting the timer on each call: with 400 ms, changes at 0, 100 and 300 ms give
// one pass at 700 ms.
void schedule(unsigned ms) {
  Service& s = service();
  if (s.folder.empty()) return;
  if (s.timer) g_source_remove(s.timer);
  s.timer = g_timeout_add(ms, timer_cb, nullptr);
}

void monitor_changed_cb(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, gpointer) {
  // Metadata-only changes are not content a pass reads.
  if (event == G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED) return;
  // A file renamed into place (how sync tools and Velune finish a write) is
  // named by its new name.
  if (event == G_FILE_MONITOR_EVENT_RENAMED && other) file = other;
  g_autofree gchar* name = g_file_get_basename(file);
  // Temporary files (Velune's own and the sync tools') come and go unread.
  if (name && name[0] == '.') return;
  schedule(kFolderDebounceMs);
}

// The report's flags the service itself reads.
bool report_says(const std::string& json, const char* member) {
  // True only when the report parses as an object whose member is the boolean true; unparsable
  // text, a missing member or any other type counts as false.
  g_autoptr(JsonParser) parser = json_parser_new();
  if (!json_parser_load_from_data(parser, json.data(), gssize(json.size()), nullptr)) return false;
  JsonNode* root = json_parser_get_root(parser);
  if (!root || !JSON_NODE_HOLDS_OBJECT(root)) return false;
  JsonNode* flag = json_object_get_member(json_node_get_object(root), member);
  return flag && JSON_NODE_HOLDS_VALUE(flag) && json_node_get_value_type(flag) == G_TYPE_BOOLEAN &&
         json_node_get_boolean(flag);
}

void after_pass(const StoreResult& result) {
  // Runs on the main thread when a background pass ends, whether or not it succeeded.
  Service& s = service();
  s.running = false;
  // A background pass stops before the journal; when its report says the journal needs what the
  // folder holds, the page is told so it can ask for a whole pass.
  if (result.ok() && result.value() && report_says(*result.value(), "needsJournal")) notify("incoming");
  // New profile folders may have appeared during the pass.
  refresh_monitors();
  notify("state");
  if (s.again) {
    s.again = false;
    // Goes through the timer rather than calling background_pass directly; if sync was stopped
    // meanwhile, schedule drops the extra pass.
    schedule(0);
  }
}

void background_pass() {
  Service& s = service();
  if (s.folder.empty()) return;
  // A pass is already queued: mark that one more is wanted instead of queuing a second, so many
  // changes during a pass cost one extra pass.
  if (s.running) {
    s.again = true;
    return;
  }
  s.running = true;
  auto holder = s.holder;
  s.run(
      [holder](JournalStore& store) {
        // false asks for the pass that leaves the journal alone, unlike the whole pass of
        // sync_service_pass.
        return StoreResult::found(holder->get().pass(store, false, now_ms()).json());
      },
      after_pass);
}

// Runs `work` on the store's thread with the engine and answers `done`;
// `after` runs on the main thread first, with the answer.
void with_engine(std::function<StoreResult(SyncEngine&, JournalStore&)> work, Answer done,
                 std::function<void(const StoreResult&)> after = {}) {
  Service& s = service();
  // Before sync_service_install there is no runner, so every request fails at once.
  if (!s.run) {
    done(StoreResult::failed({ErrorCode::Failed, "La sincronización no está disponible"}));
    return;
  }
  auto holder = s.holder;
  s.run([holder, work](JournalStore& store) {
          SyncEngine& engine = holder->get();
          // If the ledger could not be opened, every request fails with that opening error and
          // work is never run.
          if (!engine.ok()) return StoreResult::failed({ErrorCode::Failed, engine.open_error()});
          return work(engine, store);
        },
        [done, after](StoreResult result) {
          // after sees the result before done takes it by move, so folder, monitors and timer are
          // updated before the page hears the answer.
          if (after) after(result);
          done(std::move(result));
        });
}

}  // namespace

void sync_service_install(std::string ledger_path, TaskRunner run) {
  Service& s = service();
  s.run = std::move(run);
  // A fresh holder; the engine itself is made by the first task that needs it.
  s.holder = std::make_shared<EngineHolder>();
  s.holder->ledger_path = std::move(ledger_path);
}

void sync_service_set_notifier(PageNotifier notify) { service().notify = std::move(notify); }

// No-op while sync is off, since schedule needs a folder.
void sync_service_journal_changed() { schedule(kJournalDebounceMs); }

void sync_service_state(Answer done) {
  with_engine(
      [](SyncEngine& engine, JournalStore&) {
        return StoreResult::found(engine.state_json() + "\n" + engine.folder());
      },
      [done](StoreResult result) {
        if (!result.ok() || !result.value()) {
          done(std::move(result));
          return;
        }
        // The folder rides after the JSON, so the service need not parse it.
        std::string text = *result.value();
        // Cut at the last newline: "{\"on\":true}\n/f" gives the text "{\"on\":true}" and the
        // folder "/f"; this relies on the folder holding no newline, and an empty folder means
        // sync is off.
        const size_t cut = text.rfind('\n');
        const std::string folder = text.substr(cut + 1);
        text.resize(cut);
        Service& s = service();
        // Monitors are rebuilt only when the folder differs from the one already known.
        if (folder != s.folder) {
          s.folder = folder;
          refresh_monitors();
        }
        done(StoreResult::found(text));
      });
}

void sync_service_start(const std::string& folder, Answer done) {
  with_engine(
      [folder](SyncEngine& engine, JournalStore&) {
        StoreResult started = engine.start(folder);
        if (!started.ok()) return started;
        return StoreResult::found(engine.state_json());
      },
      done,
      [folder](const StoreResult& result) {
        // The requested folder is recorded only after the engine accepted it; a failed start
        // leaves folder and monitors as they were.
        if (!result.ok()) return;
        service().folder = folder;
        refresh_monitors();
      });
}

void sync_service_stop(Answer done) {
  with_engine(
      [](SyncEngine& engine, JournalStore&) {
        StoreResult stopped = engine.stop();
        if (!stopped.ok()) return stopped;
        return StoreResult::found(engine.state_json());
      },
      done,
      [](const StoreResult& result) {
        if (!result.ok()) return;
        Service& s = service();
        s.folder.clear();
        // Also drops a pending debounce, so no background pass follows the stop.
        if (s.timer) g_source_remove(s.timer);
        s.timer = 0;
        refresh_monitors();
      });
}

void sync_service_pass(Answer done) {
  with_engine(
      [](SyncEngine& engine, JournalStore& store) {
        // true asks for the whole pass, which may change the journal.
        return StoreResult::found(engine.pass(store, true, now_ms()).json());
      },
      done,
      [](const StoreResult&) {
        // Runs even when the pass failed, so monitors and the page's view of the state stay
        // current.
        refresh_monitors();
        notify("state");
      });
}

void sync_service_conflicts(Answer done) {
  with_engine([](SyncEngine& engine, JournalStore& store) {
    return StoreResult::found(engine.conflicts_json(store));
  }, done);
}

void sync_service_resolve(long long id, bool keep_other, Answer done) {
  with_engine(
      [id, keep_other](SyncEngine& engine, JournalStore& store) {
        return engine.resolve(store, id, keep_other, now_ms());
      },
      done,
      [](const StoreResult& result) {
        // A resolved conflict is followed by a background pass after the journal debounce, as a
        // change from the page would be.
        if (result.ok()) schedule(kJournalDebounceMs);
      });
}

}  // namespace velune::sync
