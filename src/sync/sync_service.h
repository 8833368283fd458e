// Runs the folder sync while the window is open: a pass at start (asked for
// by the page once its journal is read), a pass shortly after each change
// the page makes, and one when the folder changes (a file monitor on each of
// its folders, debounced). Passes run on the journal store's thread. Only
// the page changes the journal: a pass the service starts by itself writes
// the folder and stops before touching the journal, and tells the page,
// which then asks for a whole pass while none of its own writes is pending.
// Main thread only; no GTK.
#pragma once

#include <functional>
#include <string>

#include "store/store_result.h"

namespace velune {
class JournalStore;
}

namespace velune::sync {

using Task = std::function<StoreResult(JournalStore&)>;
using TaskRunner = std::function<void(Task, std::function<void(StoreResult)>)>;
// Tells the page something, as a JSON text: {type: "incoming" | "state"}.
using PageNotifier = std::function<void(const std::string& json)>;

// `ledger_path` is the sync's own database; `run` queues a task on the
// journal store's thread.
void sync_service_install(std::string ledger_path, TaskRunner run);
void sync_service_set_notifier(PageNotifier notify);
// The page changed the journal.
void sync_service_journal_changed();

// The page's requests; each answers with a JSON text, or fails with a
// Spanish text.
using Answer = std::function<void(StoreResult)>;
void sync_service_state(Answer done);
void sync_service_start(const std::string& folder, Answer done);
void sync_service_stop(Answer done);
// A whole pass, which may change the journal: gives the pass's report.
void sync_service_pass(Answer done);
void sync_service_conflicts(Answer done);
void sync_service_resolve(long long id, bool keep_other, Answer done);

// Milliseconds between a change (of the journal or the folder) and the pass.
inline constexpr unsigned kJournalDebounceMs = 150;
inline constexpr unsigned kFolderDebounceMs = 400;

}  // namespace velune::sync
