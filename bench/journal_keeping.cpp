// What keeping the journal costs on a large one: the store's side of a save
// of one changed dream and of one new dream (whose save sends the whole
// order), reading one part of the list, opening with the file check and the
// quick integrity check, a snapshot with its verification, and a restore.
// Prints medians; run by hand:
//
//   cmake --build build --target bench_journal_keeping && build/bench_journal_keeping [dreams]
#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/journal_store.h"

#include "timing.h"

using namespace velune;

namespace {

using bench::median;
using bench::time_ms;

}  // namespace

int main(int argc, char** argv) {
  const int dreams = argc > 1 ? std::atoi(argv[1]) : 20000;
  g_autofree gchar* dir = g_dir_make_tmp("velune-bench-XXXXXX", nullptr);
  const std::string path = std::string(dir) + "/journal.sqlite3";
  {
    JournalStore store(path);
    ListPatch patch;
    patch.order.emplace();
    const std::string body(1500, 'a');
    for (int i = 0; i < dreams; ++i) {
      const std::string row = std::to_string(i);
      patch.put.emplace_back(row, "{\"id\":\"" + row + "\",\"title\":\"Sueño\",\"body\":\"" + body + "\"}");
      patch.order->push_back(row);
    }
    if (!store.set_list("dj_default_dreams", patch).ok()) return 1;
  }
  std::printf("journal of %d dreams: %.1f MB\n", dreams,
              std::filesystem::file_size(path) / 1048576.0);

  {
    JournalStore store(path);
    std::vector<double> changed, appended, parts;
    std::vector<std::string> order;
    for (int i = 0; i < dreams; ++i) order.push_back(std::to_string(i));
    for (int i = 0; i < 21; ++i) {
      const std::string row = std::to_string((i * 2749) % dreams);
      ListPatch one;
      one.put.emplace_back(row, "{\"id\":\"" + row + "\",\"title\":\"Cambiado\"}");
      changed.push_back(time_ms([&] { store.set_list("dj_default_dreams", one); }));
      const std::string added = "n" + std::to_string(i);
      order.push_back(added);
      ListPatch grown;
      grown.put.emplace_back(added, "{\"id\":\"" + added + "\"}");
      grown.order = order;
      appended.push_back(time_ms([&] { store.set_list("dj_default_dreams", grown); }));
      parts.push_back(time_ms([&] {
        store.get_list_part("dj_default_dreams", ListPart{size_t(dreams / 2), 2000});
      }));
    }
    std::printf("save one changed dream (store):      median %.1f ms\n", median(changed));
    std::printf("save one new dream, whole order:     median %.1f ms\n", median(appended));
    std::printf("read a part of 2,000 from the middle: median %.1f ms\n", median(parts));
  }

  const std::string folder = std::string(dir) + "/copias-automaticas";
  g_autoptr(GDateTime) now = g_date_time_new_now_local();
  g_autofree gchar* today = g_date_time_format(now, "%Y-%m-%d_000000_diaria_0.sqlite3");
  std::vector<double> opens, first_opens, snapshots, restores;
  for (int i = 0; i < 7; ++i) {
    // The first start of a day takes its snapshot; later starts only check.
    std::filesystem::remove_all(folder);
    first_opens.push_back(time_ms([&] { JournalStore(path).take_daily_snapshot(); }));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    g_file_set_contents((folder + "/" + today).c_str(), "", 0, nullptr);
    opens.push_back(time_ms([&] { JournalStore(path).take_daily_snapshot(); }));

    JournalStore store(path);
    std::optional<StoreResult> made;
    snapshots.push_back(time_ms([&] { made.emplace(store.snapshot("importacion")); }));
    if (!made->ok()) {
      std::printf("snapshot failed: %s\n", made->error().text.c_str());
      return 1;
    }
    const std::string& json = *made->value();
    const std::string name = json.substr(9, json.find('"', 9) - 9);
    restores.push_back(time_ms([&] { store.restore_snapshot(name); }));
  }
  std::printf("first start of a day (checks, daily snapshot): median %.0f ms\n", median(first_opens));
  std::printf("open with file and integrity checks: median %.0f ms\n", median(opens));
  std::printf("snapshot, verified:                  median %.0f ms\n", median(snapshots));
  std::printf("restore (with its undo snapshot):    median %.0f ms\n", median(restores));
  std::filesystem::remove_all(dir);
  return 0;
}
