// Two journals syncing through one folder, carried between them by a
// simulated sync tool: each side has its own copy of the folder, and the
// copier carries changed files across late and out of order, makes conflict
// copies when both sides changed a file (or, now and then, silently keeps
// one of the two, as a tool set to keep no copies does), and the two
// computers' clocks are up to five minutes apart. After randomised rounds of edits, deletes and
// re-edits on both sides, the journals must agree, every edit nobody replaced
// knowingly must be the current version or in a conflict list, and no delete
// may be undone except by an edit stamped later.

#include <gtest/gtest.h>
#include <glib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "store/journal_store.h"
#include "sync/sync_engine.h"
#include "sync/sync_format.h"
#include "temp_dir_test.h"

namespace fs = std::filesystem;
using namespace velune;
using namespace velune::sync;

namespace {

using Content = std::optional<std::string>;

Content read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const Content& text) {
  if (!text) {
    fs::remove(p);
    return;
  }
  fs::create_directories(p.parent_path());
  const fs::path temp = p.parent_path() / (".copier-" + p.filename().string());
  std::ofstream(temp, std::ios::binary) << *text;
  fs::rename(temp, p);
}

// The sync tool: carries each file between the two copies of the folder.
class Copier {
 public:
  Copier(fs::path a, fs::path b, std::mt19937& rng) : a_(std::move(a)), b_(std::move(b)), rng_(rng) {}

  // Carries each differing file with probability `chance`; gives how many
  // it carried.
  int carry(double chance) {
    std::set<std::string> paths;
    for (const fs::path& root : {a_, b_})
      for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.')
          paths.insert(fs::relative(e.path(), root).string());
    std::vector<std::string> order(paths.begin(), paths.end());
    std::shuffle(order.begin(), order.end(), rng_);
    int carried = 0;
    for (const std::string& rel : order) {
      const Content av = read_file(a_ / rel), bv = read_file(b_ / rel);
      const Content base = base_.count(rel) ? base_[rel] : std::nullopt;
      if (av == bv) {
        base_[rel] = av;
        continue;
      }
      if (std::uniform_real_distribution<>(0, 1)(rng_) > chance) continue;  // later
      ++carried;
      const bool a_changed = av != base, b_changed = bv != base;
      if (a_changed && !b_changed) {
        write_file(b_ / rel, av);
        base_[rel] = av;
      } else if (b_changed && !a_changed) {
        write_file(a_ / rel, bv);
        base_[rel] = bv;
      } else if (!av || !bv) {
        // A change beats a removal.
        const Content kept = av ? av : bv;
        write_file(a_ / rel, kept);
        write_file(b_ / rel, kept);
        base_[rel] = kept;
      } else if (rng_() % 3 == 0) {
        // Both changed, and the tool keeps one without a conflict copy (as
        // a tool set to keep none does).
        const Content& winner = rng_() % 2 ? av : bv;
        write_file(a_ / rel, winner);
        write_file(b_ / rel, winner);
        base_[rel] = winner;
        ++overwrites_;
      } else {
        // Both changed: one version stays, the other becomes a conflict copy
        // on both sides.
        const bool a_wins = rng_() % 2;
        const Content& winner = a_wins ? av : bv;
        const Content& loser = a_wins ? bv : av;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "20260512-%06d", ++copies_ % 1000000);
        const fs::path p(rel);
        const std::string copy = (p.parent_path() / (p.stem().string() + ".sync-conflict-" + stamp + "-" +
                                                     (a_wins ? "BBBBBBB" : "AAAAAAA") + ".json"))
                                     .string();
        for (const fs::path& root : {a_, b_}) {
          write_file(root / rel, winner);
          write_file(root / copy, loser);
        }
        base_[rel] = winner;
        base_[copy] = loser;
      }
    }
    return carried;
  }

  int conflict_copies() const { return copies_; }
  int overwrites() const { return overwrites_; }

 private:
  fs::path a_, b_;
  std::mt19937& rng_;
  std::map<std::string, Content> base_;
  int copies_ = 0;
  int overwrites_ = 0;
};

struct Edit {
  std::string dream;
  long long stamp = 0;
};

struct Delete {
  std::string dream;
  std::string side;
  long long stamp = 0;  // set by the pass that carries it
};

class SimulatedSide {
 public:
  SimulatedSide(const fs::path& dir, std::string name, long long skew)
      : name(std::move(name)), skew(skew),
        store((dir / "journal.sqlite3").string()),
        engine((dir / "sync.sqlite3").string()) {
    store.set_clock_offset_for_testing(skew);
  }

  long long now() const { return g_get_real_time() / 1000 + skew; }

  // The journal's dreams: id → (row, record text, time of change).
  std::map<std::string, SyncRow> dreams() {
    SyncRead read;
    EXPECT_TRUE(store.read_for_sync("dj_default_dreams", read).ok());
    std::map<std::string, SyncRow> out;
    for (SyncRow& row : read.rows) {
      std::string id;
      EXPECT_TRUE(clean_record(row.value, Kind::Dreams, id));
      out[id] = std::move(row);
    }
    return out;
  }

  // Writes the list as the page does: every record, in order.
  void save(const std::map<std::string, SyncRow>& list, const std::string& changed_id,
            const std::string& changed_text) {
    SyncRead read;
    ASSERT_TRUE(store.read_for_sync("dj_default_dreams", read).ok());
    ListPatch patch;
    std::vector<std::string> order;
    unsigned long long next = 0;
    for (const SyncRow& row : read.rows) next = std::max(next, std::stoull(row.row, nullptr, 36) + 1);
    for (const auto& [id, row] : list) order.push_back(row.row);
    if (!changed_id.empty()) {
      auto at = list.find(changed_id);
      std::string row;
      if (at == list.end()) {
        for (unsigned long long n = next; row.empty() || n; n /= 36)
          row.insert(row.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36]);
        order.push_back(row);
      } else {
        row = at->second.row;
      }
      patch.put.emplace_back(row, changed_text);
    }
    patch.order = order;
    ASSERT_TRUE(store.set_list("dj_default_dreams", patch).ok());
  }

  PassReport pass() {
    PassReport report = engine.pass(store, true, now());
    EXPECT_TRUE(report.ok) << name << ": " << report.error;
    return report;
  }

  std::string name;
  long long skew;
  JournalStore store;
  SyncEngine engine;
};

std::string marker_of(const std::string& record) {
  const size_t at = record.find("\"body\":\"");
  if (at == std::string::npos) return {};
  return record.substr(at + 8, record.find('"', at + 8) - at - 8);
}

class SyncSimulationTest : public TempDirTest {};

TEST_F(SyncSimulationTest, RandomisedRoundsConvergeWithNothingLost) {
  const char* seed_text = g_getenv("VELUNE_SYNC_SEED");
  const unsigned seed = seed_text ? unsigned(std::stoul(seed_text)) : 20260512u;
  std::mt19937 rng(seed);
  const fs::path fa = dir_ / "a" / "folder", fb = dir_ / "b" / "folder";
  fs::create_directories(fa);
  fs::create_directories(fb);
  std::uniform_int_distribution<long long> skew(-300000, 300000);
  SimulatedSide a(dir_ / "a", "a", skew(rng)), b(dir_ / "b", "b", skew(rng));
  ASSERT_TRUE(a.engine.start(fa.string()).ok());
  ASSERT_TRUE(b.engine.start(fb.string()).ok());
  Copier copier(fa, fb, rng);

  std::map<std::string, Edit> edits;    // marker → edit
  std::set<std::string> replaced;       // markers a later edit or delete was made from
  std::vector<Delete> deletes;
  std::map<std::string, std::vector<size_t>> unstamped;  // side → deletes awaiting their pass
  int next_marker = 0, next_dream = 0;
  const int rounds = 80;

  const auto act = [&](SimulatedSide& side) {
    std::map<std::string, SyncRow> list = side.dreams();
    std::vector<std::string> ids;
    for (const auto& [id, row] : list) ids.push_back(id);
    const int choice = int(rng() % 10);
    if (ids.empty() || choice < 3) {
      const std::string id = side.name + "-" + std::to_string(next_dream++);
      const std::string marker = "e" + std::to_string(next_marker++);
      side.save(list, id, R"({"id":")" + id + R"(","title":"t","body":")" + marker + "\"}");
      edits[marker] = {id, side.dreams()[id].updated_at};
      return;
    }
    const std::string id = ids[rng() % ids.size()];
    replaced.insert(marker_of(list[id].value));
    if (choice < 8) {
      const std::string marker = "e" + std::to_string(next_marker++);
      side.save(list, id, R"({"id":")" + id + R"(","title":"t","body":")" + marker + "\"}");
      edits[marker] = {id, side.dreams()[id].updated_at};
    } else {
      list.erase(id);
      side.save(list, "", "");
      deletes.push_back({id, side.name, 0});
      unstamped[side.name].push_back(deletes.size() - 1);
    }
  };
  const auto pass = [&](SimulatedSide& side) {
    // The pass stamps this side's deletes with its own time.
    const long long at = side.now();
    PassReport report = side.engine.pass(side.store, true, at);
    EXPECT_TRUE(report.ok) << side.name << ": " << report.error;
    for (size_t i : unstamped[side.name]) deletes[i].stamp = at;
    unstamped[side.name].clear();
    return report;
  };

  for (int round = 0; round < rounds; ++round) {
    for (int i = int(rng() % 3); i > 0; --i) act(rng() % 2 ? a : b);
    if (rng() % 3) pass(a);
    if (rng() % 3) pass(b);
    copier.carry(0.4);
  }
  // Quiet: carry everything and pass until nothing moves.
  int settle = 0;
  for (;; ++settle) {
    ASSERT_LT(settle, 30) << "the two journals never settled";
    int moved = 0;
    while (int carried = copier.carry(1.0)) moved += carried;
    for (SimulatedSide* side : {&a, &b}) {
      PassReport report = pass(*side);
      moved += report.files_written + (report.journal_changed ? 1 : 0);
    }
    if (moved == 0) break;
  }

  std::map<std::string, std::string> final_a, final_b;
  for (auto& [id, row] : a.dreams()) final_a[id] = marker_of(row.value);
  for (auto& [id, row] : b.dreams()) final_b[id] = marker_of(row.value);
  EXPECT_EQ(final_a, final_b);
  std::string listed = a.engine.conflicts_json(a.store) + b.engine.conflicts_json(b.store);
  int heads = 0, kept_in_conflicts = 0;
  for (const auto& [marker, edit] : edits) {
    if (replaced.count(marker)) continue;
    ++heads;
    const auto current = final_a.find(edit.dream);
    if (current != final_a.end() && current->second == marker) continue;
    const bool in_list = listed.find("\"body\":\"" + marker + "\"") != std::string::npos;
    EXPECT_TRUE(in_list) << "edit " << marker << " of " << edit.dream << " is lost";
    kept_in_conflicts += in_list;
  }
  for (const Delete& d : deletes) {
    const auto current = final_a.find(d.dream);
    if (current == final_a.end()) continue;
    const Edit& live = edits[current->second];
    EXPECT_GT(live.stamp, d.stamp) << d.dream << " came back without a later edit (delete by "
                                   << d.side << ", now " << current->second << ")";
  }
  std::printf("simulated sync (seed %u, clocks %+lld ms and %+lld ms): %d rounds, %zu edits, "
              "%zu deletes, %d conflict copies and %d silent overwrites by the copier, %d edits kept "
              "only in a conflict list, %d passes to settle\n",
              seed, a.skew, b.skew, rounds, edits.size(), deletes.size(), copier.conflict_copies(),
              copier.overwrites(),
              kept_in_conflicts, settle + 1);
}

}  // namespace
