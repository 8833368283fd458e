// What the folder sync costs on a large journal: the first export of every
// dream into an empty folder, a pass that finds nothing to do (as at start;
// and the same pass when it must fingerprint every record again),
// and a saved dream reaching the folder: the store's write, then the pass
// the save schedules (the host waits 150 ms after a save before it). Prints
// medians; run by hand:
//
//   cmake --build build --target bench_folder_sync && build/bench_folder_sync [dreams]
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "store/journal_store.h"
#include "sync/sync_engine.h"
#include "sync/sync_service.h"

#include "timing.h"

using namespace velune;
namespace fs = std::filesystem;

namespace {

using bench::median;
using bench::time_ms;

std::string dream(size_t i, const std::string& extra) {
  return "{\"id\":\"bench-" + std::to_string(i) + "\",\"created\":" + std::to_string(1700000000000 + i) +
         ",\"date\":\"2025-01-01\",\"title\":\"Sueño " + std::to_string(i) + extra +
         "\",\"body\":\"<p>" + std::string(1200, 'a') + "</p>\",\"syms\":[\"agua\",\"luz\"],\"personajes\":[]}";
}

}  // namespace

int main(int argc, char** argv) {
  const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20000;
  std::string pattern = (fs::temp_directory_path() / "velune-bench-sync-XXXXXX").string();
  if (!g_mkdtemp(pattern.data())) return 1;
  const fs::path dir = pattern;
  JournalStore store((dir / "journal.sqlite3").string());
  ListPatch patch;
  std::vector<std::string> order;
  for (size_t i = 0; i < count; ++i) {
    std::string row;
    for (size_t n = i; row.empty() || n; n /= 36) row.insert(row.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36]);
    patch.put.emplace_back(row, dream(i, ""));
    order.push_back(row);
  }
  patch.order = order;
  if (!store.set_list("dj_default_dreams", patch).ok()) return 1;

  const auto now = [] { return g_get_real_time() / 1000; };
  std::printf("folder sync, %zu dreams (%.1f MB of records)\n", count,
              double(count) * dream(0, "").size() / 1e6);
  for (int round = 0; round < 3; ++round) {
    const fs::path folder = dir / ("folder-" + std::to_string(round));
    fs::create_directories(folder);
    sync::SyncEngine engine((dir / ("sync-" + std::to_string(round) + ".sqlite3")).string());
    engine.start(folder.string());
    sync::PassReport report;
    const double first = time_ms([&] { report = engine.pass(store, true, now()); });
    std::printf("  first export into an empty folder: %.0f ms (%d files)\n", first, report.files_written);
    std::vector<double> idle, cold, saves;
    for (int i = 0; i < 5; ++i) idle.push_back(time_ms([&] { engine.pass(store, false, now()); }));
    // The same pass without the rows' times, which must read and fingerprint
    // every record again (as every idle pass did before they were kept).
    for (int i = 0; i < 5; ++i) {
      engine.forget_row_times_for_testing();
      cold.push_back(time_ms([&] { engine.pass(store, false, now()); }));
    }
    for (int i = 0; i < 7; ++i) {
      ListPatch edit;
      edit.put.emplace_back("0", dream(0, " editado " + std::to_string(round * 10 + i)));
      saves.push_back(time_ms([&] {
        store.set_list("dj_default_dreams", edit);
        engine.pass(store, false, now());
      }));
    }
    std::printf("  a pass with nothing to do: median %.0f ms (%.0f ms fingerprinting every record "
                "again, without the rows' times)\n",
                median(idle), median(cold));
    std::printf("  a saved dream in the folder: median %.0f ms after the save, %.0f ms with the "
                "host's wait (goal: within 1000 ms)\n",
                median(saves), median(saves) + sync::kJournalDebounceMs);
  }
  fs::remove_all(dir);
  return 0;
}
