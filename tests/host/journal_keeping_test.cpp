// A damaged or foreign journal file is set aside untouched; snapshots are
// made, thinned, verified and restored; a stored value can be copied aside.
#include <glib.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "store/journal_file.h"
#include "store/journal_store.h"
#include "store/snapshot_policy.h"
#include "temp_dir_test.h"

namespace fs = std::filesystem;

namespace velune {
namespace {

// Returns a file's whole content as bytes; a missing file gives an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Unlike the import tests' helper, this one creates no parent folders; it writes into folders that
// already exist.
void write_file(const fs::path& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// A database of another program, made with SQLite directly.
void make_foreign_database(const fs::path& path, int application_id) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const std::string sql = "PRAGMA application_id = " + std::to_string(application_id) +
                          "; CREATE TABLE recetas (nombre TEXT); "
                          "INSERT INTO recetas VALUES ('tortilla');";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// A database made by running `sql` through SQLite directly. With `in_log`
// its writes are still in the write-ahead log, as a crash leaves them.
void make_database(const fs::path& path, const std::string& sql, bool in_log = false) {
  // With `in_log`, the database is built in a side file and copied, together with its write-ahead
  // log, while the connection is still open. The copy at `path` then holds the writes only in its
  // log. Closing checkpoints the side file alone, which is then removed.
  const fs::path made = in_log ? fs::path(path.string() + ".origen") : path;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(made.c_str(), &db), SQLITE_OK);
  const std::string setup = (in_log ? "PRAGMA journal_mode=WAL; " : "") + sql;
  ASSERT_EQ(sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  if (in_log) {
    fs::copy_file(made, path);
    fs::copy_file(made.string() + "-wal", path.string() + "-wal");
  }
  sqlite3_close(db);
  if (in_log)
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(made.string() + suffix);
}

// The tables of a journal made before lists were kept as rows.
constexpr const char* kOlderEntries =
    "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL); "
    "INSERT INTO entries VALUES ('k', 'v');";
// Added to `kOlderEntries`, these give a journal whose list of dreams is kept as separate rows.
constexpr const char* kOlderLists =
    "CREATE TABLE lists (key TEXT PRIMARY KEY NOT NULL, rows TEXT NOT NULL); "
    "CREATE TABLE list_rows (key TEXT NOT NULL, row TEXT NOT NULL, value TEXT NOT NULL, "
    "PRIMARY KEY (key, row)); "
    "INSERT INTO lists VALUES ('dj_default_dreams', 'a'); "
    "INSERT INTO list_rows VALUES ('dj_default_dreams', 'a', '{\"id\":\"a\"}');";

// Builds a JSON list of `count` dreams, each with a 2000-character body. 400 of them pass the
// 200000-byte check below, so the file spans many pages.
std::string dreams_json(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    if (i) text += ',';
    text += "{\"id\":\"" + std::to_string(i) + "\",\"title\":\"Sueño " + std::to_string(i) +
            "\",\"body\":\"" + std::string(2000, 'x') + "\"}";
  }
  return text + "]";
}

class JournalKeepingTest : public TempDirTest {
 protected:
  // The clock set by `set_clock` is global, so it is reset here and later tests see real time.
  void TearDown() override {
    set_journal_clock_for_testing({});
    TempDirTest::TearDown();
  }

  // Every store opened from now on believes it is `local_time`.
  void set_clock(const char* local_time) {
    JournalClock clock = journal_clock_starting_at(local_time);
    ASSERT_TRUE(clock) << local_time;
    set_journal_clock_for_testing(clock);
  }

  static std::string status_state(JournalStore& store) {
    return json_member(store, "state");
  }

  // Reads one member from the store's status JSON. It returns "null" for a JSON null, the text
  // between the quotes for a string, and an empty string when the member is absent. It takes the
  // value up to the next quote, so it suits values without escaped quotes.
  static std::string json_member(JournalStore& store, const char* name) {
    StoreResult status = store.status();
    EXPECT_TRUE(status.ok());
    const std::string& json = *status.value();
    const std::string key = std::string("\"") + name + "\":";
    const size_t at = json.find(key);
    if (at == std::string::npos) return {};
    size_t start = at + key.size();
    if (json.compare(start, 4, "null") == 0) return "null";
    ++start;
    return json.substr(start, json.find('"', start) - start);
  }

  // Copies set aside are found by "-apartado-" in their names. A moved log, whose extension is
  // ".db-wal", is left out, so only the main copy counts.
  std::vector<fs::path> set_aside_files() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename().string().find("-apartado-") != std::string::npos &&
          entry.path().extension() != ".db-wal")
        found.push_back(entry.path());
    return found;
  }

  // Returns the snapshot file names, sorted; the list is empty when the snapshot folder does not
  // exist.
  std::vector<std::string> snapshot_names() const {
    std::vector<std::string> names;
    const fs::path folder = dir_ / "copias-automaticas";
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(JournalKeepingTest, ABadFileIsSetAsideUntouchedAndAFreshJournalOpens) {
  // A journal of ours with something in it, whose bytes the damaged cases
  // start from.
  {
    // A journal with real content, whose bytes the damaged cases are made from.
    JournalStore store(db_path());
    ASSERT_TRUE(store.set("dj_default_dreams", dreams_json(400)).ok());
  }
  const std::string whole = read_file(db_path());
  ASSERT_GT(whole.size(), 200000u);
  // The log and shared-memory files are removed, so every case starts from the main file alone,
  // except where a case makes its own log.
  fs::remove(db_path() + "-wal");
  fs::remove(db_path() + "-shm");

  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* reason;
  } cases[] = {
      {"garbage over the header",
       [&](const fs::path& p) { write_file(p, std::string(100, '\x7f') + whole.substr(100)); },
       "estaba dañado"},
      {"cut short by a disk fault",
       [&](const fs::path& p) { write_file(p, whole.substr(0, whole.size() / 3)); },
       "estaba dañado"},
      {"shorter than a header", [&](const fs::path& p) { write_file(p, "SQLite format 3"); },
       "estaba dañado"},
      {"of no bytes at all", [&](const fs::path& p) { write_file(p, ""); }, "estaba vacío"},
      {"a text file", [&](const fs::path& p) { write_file(p, std::string(4096, 'x')); },
       "estaba dañado"},
      {"a folder",
       [&](const fs::path& p) {
         fs::create_directory(p);
         write_file(p / "nota.txt", "dentro");
       },
       "había una carpeta"},
      {"another program's database (its own id)",
       [&](const fs::path& p) { make_foreign_database(p, 0x12345678); }, "no es un diario de Velune"},
      {"another program's database (no id)",
       [&](const fs::path& p) { make_foreign_database(p, 0); }, "no es un diario de Velune"},
      // Tables that share a journal's names but not its columns.
      {"a database whose entries table has other columns",
       [&](const fs::path& p) {
         make_database(p, "CREATE TABLE entries (k TEXT, v TEXT); INSERT INTO entries VALUES ('a', 'b');");
       },
       "no es un diario de Velune"},
      {"a database whose entries table has one column more",
       [&](const fs::path& p) {
         make_database(p, "CREATE TABLE entries (key TEXT PRIMARY KEY, value TEXT, extra INT); "
                          "INSERT INTO entries VALUES ('a', 'b', 1);");
       },
       "no es un diario de Velune"},
      {"an older journal's tables with a trigger added",
       [&](const fs::path& p) {
         make_database(p, std::string(kOlderEntries) +
                              "CREATE TRIGGER vaciar AFTER INSERT ON entries BEGIN DELETE FROM entries; END;");
       },
       "no es un diario de Velune"},
      {"another program's database whose tables are still in its log",
       [&](const fs::path& p) {
         make_database(p, "CREATE TABLE entries (k TEXT); INSERT INTO entries VALUES ('a');", true);
       },
       "no es un diario de Velune"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is emptied so the one copy set aside belongs to this case.
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    c.make(db_path());
    // The mtime is taken before opening, to prove that setting aside moves the file without
    // writing to it.
    const bool folder = fs::is_directory(db_path());
    const bool had_log = fs::exists(db_path() + "-wal");
    const std::string before = folder ? read_file(fs::path(db_path()) / "nota.txt") : read_file(db_path());
    const auto modified = fs::last_write_time(db_path());

    // Every case must still give an open store in "setAside" state, with the reason naming what
    // was found.
    JournalStore store(db_path());
    ASSERT_TRUE(store.is_open()) << store.open_error();
    EXPECT_EQ(status_state(store), "setAside");
    EXPECT_NE(json_member(store, "reason").find(c.reason), std::string::npos)
        << json_member(store, "reason");

    // The original, byte for byte and never written to, under the name the
    // status gives.
    const std::vector<fs::path> aside = set_aside_files();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(json_member(store, "aside"), aside[0].string());
    EXPECT_EQ(folder ? read_file(aside[0] / "nota.txt") : read_file(aside[0]), before);
    EXPECT_EQ(fs::last_write_time(aside[0]), modified);
    // A log is kept beside the copy only when one was there before. No shared-memory file shows
    // that SQLite never opened the copy.
    EXPECT_EQ(fs::exists(aside[0].string() + "-wal"), had_log) << "never opened for writing";
    EXPECT_FALSE(fs::exists(aside[0].string() + "-shm")) << "never opened";

    // A fresh journal at the usual path.
    EXPECT_FALSE(store.get("dj_default_dreams").value().has_value());
    EXPECT_TRUE(store.set("dj_default_dreams", "[]").ok());
  }
}

// Each sound journal opens in "ok" state with nothing set aside. Every case, including an absent
// file, ends up stamped with `kJournalApplicationId`, and the older ones keep their value for "k".
TEST_F(JournalKeepingTest, ASoundJournalOpensAsItIs) {
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"absent", [] {}},
      {"one of ours", [&] { JournalStore(db_path()).set("k", "v"); }},
      // Made before journals carried the program's id: same tables, id 0.
      {"an older journal without the id",
       [&] { make_database(db_path(), std::string("PRAGMA journal_mode=WAL; ") + kOlderEntries); }},
      {"an older journal with its lists kept as rows",
       [&] { make_database(db_path(), std::string(kOlderEntries) + kOlderLists); }},
      {"an older journal whose writes are still in its log",
       [&] { make_database(db_path(), std::string(kOlderEntries) + kOlderLists, true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    c.make();
    JournalStore store(db_path());
    ASSERT_TRUE(store.is_open()) << store.open_error();
    EXPECT_EQ(status_state(store), "ok");
    EXPECT_EQ(json_member(store, "aside"), "null");
    EXPECT_TRUE(set_aside_files().empty());
    EXPECT_EQ(store.pragma_for_testing("application_id"), std::to_string(kJournalApplicationId));
    if (std::string(c.what) != "absent") {
      EXPECT_EQ(store.get("k").value(), "v");
    }
  }
}

TEST_F(JournalKeepingTest, AJournalOfANewerVersionIsLeftAloneAndNotUsed) {
  {
    JournalStore store(db_path());
    ASSERT_TRUE(store.set("k", "v").ok());
  }
  sqlite3* db = nullptr;
  sqlite3_open(db_path().c_str(), &db);
  // A `user_version` above any the store knows marks a newer journal. TRUNCATE moves the log into
  // the main file, so the byte comparison below covers all of the journal.
  sqlite3_exec(db, "PRAGMA user_version = 99; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  const std::string before = read_file(db_path());

  // The store refuses the file: it is not open, its state is "unusable", writes fail, nothing is
  // set aside and the file is unchanged.
  JournalStore store(db_path());
  EXPECT_FALSE(store.is_open());
  EXPECT_EQ(status_state(store), "unusable");
  EXPECT_NE(store.open_error().find("versión más reciente"), std::string::npos) << store.open_error();
  EXPECT_FALSE(store.set("k", "w").ok());
  EXPECT_TRUE(set_aside_files().empty());
  EXPECT_EQ(read_file(db_path()), before);
}

// The copy holds the stored bytes even when they are not valid JSON. A list stored through
// `set_list` is copied as one array in the given row order, so rows "0" and "1" give
// "[{\"name\":\"agua\"},7]".
TEST_F(JournalKeepingTest, AValueIsCopiedAsideExactlyAsStored) {
  JournalStore store(db_path());
  const std::string broken = "[{\"id\":\"a\",\"title\":\"cortado";
  ASSERT_TRUE(store.set("dj_Mi perfil/../x_dreams", broken).ok());
  ASSERT_TRUE(store.set_list("dj_default_symbols", ListPatch{{{"0", "{\"name\":\"agua\"}"}, {"1", "7"}},
                                                             std::vector<std::string>{"0", "1"}, {}, {}, {}})
                  .ok());

  for (const auto& [key, expected] : std::vector<std::pair<std::string, std::string>>{
           {"dj_Mi perfil/../x_dreams", broken},
           {"dj_default_symbols", "[{\"name\":\"agua\"},7]"}}) {
    SCOPED_TRACE(key);
    StoreResult copied = store.set_aside(key);
    ASSERT_TRUE(copied.ok()) << copied.error().text;
    const std::string& json = *copied.value();
    // The reply is {"path":"…"}. The 9 cuts `{"path":"`, and the 11 cuts those 9 plus the closing
    // `"}`.
    const std::string path = json.substr(9, json.size() - 11);  // {"path":"…"}
    // A key with "/" and ".." still yields a file directly inside "apartados".
    EXPECT_EQ(fs::path(path).parent_path(), dir_ / "apartados") << "a key is never a path";
    EXPECT_EQ(read_file(path), expected);
  }
  // A key that holds no value gives NotFound.
  StoreResult absent = store.set_aside("dj_nada");
  EXPECT_FALSE(absent.ok());
  EXPECT_EQ(absent.error().code, ErrorCode::NotFound);
}

TEST_F(JournalKeepingTest, TheFirstStartOfADayTakesOneVerifiedSnapshot) {
  // The fixed clock makes the snapshot names predictable.
  set_clock("2026-12-14T08:00:00");
  {
    JournalStore store(db_path());
    store.take_daily_snapshot();
    // A journal with nothing in it takes no snapshot.
    EXPECT_TRUE(snapshot_names().empty()) << "an empty journal has nothing to keep";
    store.set("dj_default_dreams", dreams_json(3));
  }
  // Each store object is opened and dropped at once. The second snapshot on the same day must be
  // skipped.
  JournalStore(db_path()).take_daily_snapshot();
  JournalStore(db_path()).take_daily_snapshot();
  ASSERT_EQ(snapshot_names().size(), 1u) << "once a day";
  // The name holds date, time, reason and the number of dreams, here 3.
  EXPECT_EQ(snapshot_names()[0], "2026-12-14_080000_diaria_3.sqlite3");

  set_clock("2026-12-15T07:30:00");
  {
    JournalStore store(db_path());
    store.take_daily_snapshot();
    StoreResult listed = store.list_snapshots();
    ASSERT_TRUE(listed.ok());
    // The list is newest first. Each item carries its name, date, reason and dream count.
    EXPECT_EQ(*listed.value(),
              "[{\"name\":\"2026-12-15_073000_diaria_3.sqlite3\",\"date\":\"2026-12-15T07:30:00\","
              "\"reason\":\"diaria\",\"dreams\":3},"
              "{\"name\":\"2026-12-14_080000_diaria_3.sqlite3\",\"date\":\"2026-12-14T08:00:00\","
              "\"reason\":\"diaria\",\"dreams\":3}]");
  }
  // Each snapshot is a whole journal of its own, without a log beside it.
  for (const std::string& name : snapshot_names()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(name.find(".parcial"), std::string::npos);
    // Each snapshot opens as a journal of its own and holds the same dreams.
    JournalStore copy((dir_ / "copias-automaticas" / name).string());
    EXPECT_EQ(copy.get("dj_default_dreams").value(), dreams_json(3));
  }
}

TEST_F(JournalKeepingTest, ARestoreBringsASnapshotBackAndCanItselfBeUndone) {
  set_clock("2026-12-16T09:00:00");
  JournalStore store(db_path());
  ASSERT_TRUE(store.set("dj_default_dreams", dreams_json(2)).ok());
  ASSERT_TRUE(store.set("dj_draft", "{\"title\":\"entonces\"}").ok());
  StoreResult before_import = store.snapshot("importacion");
  ASSERT_TRUE(before_import.ok()) << before_import.error().text;
  EXPECT_NE(before_import.value()->find("\"reason\":\"importacion\",\"dreams\":2"), std::string::npos);
  ASSERT_TRUE(store.set("dj_draft", "{\"title\":\"ahora\"}").ok());
  // An import replaces the journal.
  ASSERT_TRUE(store.set_list("dj_default_dreams", ListPatch{{{"0", "{\"id\":\"nuevo\"}"}},
                                                            std::vector<std::string>{"0"}, {}, {}, {}})
                  .ok());

  const std::string name = before_import.value()->substr(9, before_import.value()->find('"', 9) - 9);
  // A restore first snapshots the current journal as "restauracion" and returns it under "undo".
  // The count of 1 is the single dream set just before.
  StoreResult restored = store.restore_snapshot(name);
  ASSERT_TRUE(restored.ok()) << restored.error().text;
  EXPECT_EQ(restored.value()->rfind("{\"undo\":{\"name\":", 0), 0u) << *restored.value();
  EXPECT_NE(restored.value()->find("\"reason\":\"restauracion\",\"dreams\":1"), std::string::npos);
  EXPECT_EQ(store.get("dj_default_dreams").value(), dreams_json(2));
  // The draft key keeps its current value rather than the one in the snapshot.
  EXPECT_EQ(store.get("dj_draft").value(), "{\"title\":\"ahora\"}") << "the draft being written stays";
  EXPECT_TRUE(store.set("dj_default_cfg", "{}").ok()) << "the journal goes on after a restore";
  // After the file is swapped, the journal is back in WAL mode.
  EXPECT_EQ(store.pragma_for_testing("journal_mode"), "wal");

  const std::string& undo_json = *restored.value();
  const size_t at = undo_json.find("\"name\":\"") + 8;
  // Restoring the undo snapshot brings back the journal as it was before the restore.
  StoreResult undone = store.restore_snapshot(undo_json.substr(at, undo_json.find('"', at) - at));
  ASSERT_TRUE(undone.ok()) << undone.error().text;
  EXPECT_EQ(store.get("dj_default_dreams").value(), "[{\"id\":\"nuevo\"}]");

  // Made within one second, the snapshots still list newest first.
  StoreResult again = store.snapshot("perfil");
  ASSERT_TRUE(again.ok());
  StoreResult listed = store.list_snapshots();
  const std::string& again_json = *again.value();
  EXPECT_EQ(listed.value()->rfind("[" + again_json, 0), 0u) << *listed.value();

  // A path that climbs out, an unknown name and an empty name all give NotFound.
  for (const char* bad : {"../journal.sqlite3", "no-existe.sqlite3", ""}) {
    StoreResult refused = store.restore_snapshot(bad);
    EXPECT_FALSE(refused.ok()) << bad;
    EXPECT_EQ(refused.error().code, ErrorCode::NotFound);
  }
  // A reason outside the known set is refused.
  EXPECT_FALSE(store.snapshot("cualquiera").ok());
}

TEST_F(JournalKeepingTest, PartialFilesOfAnEarlierRunAreRemovedAtStart) {
  {
    JournalStore store(db_path());
    ASSERT_TRUE(store.set("dj_default_dreams", dreams_json(3)).ok());
    ASSERT_TRUE(store.snapshot("importacion").ok());
  }
  const fs::path folder = dir_ / "copias-automaticas";
  const std::vector<std::string> finished = snapshot_names();
  ASSERT_EQ(finished.size(), 1u);
  // Partial files of an earlier run are given an mtime an hour back, before this run starts.
  const auto an_hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // What a restore killed midway leaves: its copy of the journal as it was,
  // cut short, and SQLite's journal beside it.
  const std::vector<std::string> stale = {
      "2026-12-16_093000_restauracion_3.sqlite3.parcial",
      "2026-12-16_093000_restauracion_3.sqlite3.parcial-journal",
      "2026-12-16_093001-2_diaria_3.sqlite3.parcial-wal",
  };
  // Not Velune's names, or made by this run: left alone.
  const std::vector<std::string> kept = {
      "notas.parcial",
      "2026-12-16_093000_restauracion_3.sqlite3.parcial.txt",
      "2026-12-16_093000_otra_3.sqlite3.parcial",
      "2026-12-16_093002_perfil_3.sqlite3.parcial-journal",
  };
  for (const std::string& name : stale) {
    write_file(folder / name, std::string(4096, 'p'));
    fs::last_write_time(folder / name, an_hour_ago);
  }
  // Every kept name except the last is also dated an hour back, so only its name saves it.
  for (size_t i = 0; i < kept.size(); ++i) {
    write_file(folder / kept[i], "x");
    if (i + 1 < kept.size()) fs::last_write_time(folder / kept[i], an_hour_ago);
  }
  // The last one is written as this run starts.
  fs::last_write_time(folder / kept.back(), fs::file_time_type::clock::now() + std::chrono::hours(1));

  // Opening the store removes the stale partial files. Snapshots and kept names remain.
  JournalStore store(db_path());
  ASSERT_TRUE(store.is_open()) << store.open_error();
  std::vector<std::string> expected = finished;
  expected.insert(expected.end(), kept.begin(), kept.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(snapshot_names(), expected);
}

TEST_F(JournalKeepingTest, ADamagedSnapshotIsNeverRestored) {
  set_clock("2026-12-16T09:00:00");
  JournalStore store(db_path());
  ASSERT_TRUE(store.set("dj_default_dreams", dreams_json(40)).ok());
  ASSERT_TRUE(store.snapshot("perfil").ok());
  // Half of the snapshot's bytes are dropped to damage it.
  const fs::path copy = dir_ / "copias-automaticas" / snapshot_names()[0];
  const std::string bytes = read_file(copy);
  write_file(copy, bytes.substr(0, bytes.size() / 2));

  // The restore fails as Damaged. It leaves the journal as it was and makes no undo snapshot.
  StoreResult refused = store.restore_snapshot(copy.filename().string());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, ErrorCode::Damaged) << refused.error().text;
  EXPECT_EQ(store.get("dj_default_dreams").value(), dreams_json(40));
  EXPECT_EQ(snapshot_names().size(), 1u) << "no undo snapshot for a restore that did not happen";
}

TEST_F(JournalKeepingTest, ClearingRemovesSnapshotsAndEveryCopySetAside) {
  // A junk file at the journal's path gives an open store with one copy already set aside.
  write_file(db_path(), std::string(4096, 'x'));
  set_clock("2026-12-16T09:00:00");
  JournalStore store(db_path());
  ASSERT_EQ(status_state(store), "setAside");
  ASSERT_TRUE(store.set("dj_default_dreams", "[1]").ok());
  ASSERT_TRUE(store.set_aside("dj_default_dreams").ok());
  ASSERT_TRUE(store.snapshot("importacion").ok());

  // Clearing removes the copy set aside, the snapshot folder, the "apartados" folder and the
  // stored value.
  ASSERT_TRUE(store.clear().ok());
  EXPECT_TRUE(set_aside_files().empty());
  EXPECT_FALSE(fs::exists(dir_ / "copias-automaticas"));
  EXPECT_FALSE(fs::exists(dir_ / "apartados"));
  EXPECT_FALSE(store.get("dj_default_dreams").value().has_value());
  // No dream is left in the file's free pages either.
  EXPECT_EQ(read_file(db_path()).find("[1]"), std::string::npos);
}

TEST(SnapshotNames, ReadBackWhatWasWrittenAndNothingElse) {
  // The serial 1 adds nothing to the name. The stamp is read back as an ISO date and time, and the
  // reason and count are parsed back.
  const std::string name = snapshot_name("2026-12-16_093005", 1, "importacion", 120);
  EXPECT_EQ(name, "2026-12-16_093005_importacion_120.sqlite3");
  auto info = parse_snapshot_name(name);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->date, "2026-12-16T09:30:05");
  EXPECT_EQ(info->reason, "importacion");
  EXPECT_EQ(info->dreams, 120);
  // A higher serial is written into the name and read back.
  auto second = parse_snapshot_name(snapshot_name("2026-12-16_093005", 2, "perfil", 0));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->serial, 2);

  // Refused: the partial suffix, a day the month lacks, hour 25, an unknown reason, a missing
  // count, a path part, an explicit "-1" serial (serial 1 is written without one), and the
  // journal's own name.
  for (const char* bad :
       {"2026-12-16_093005_importacion_120.sqlite3.parcial", "2026-02-30_093005_diaria_1.sqlite3",
        "2026-12-16_253005_diaria_1.sqlite3", "2026-12-16_093005_otra_1.sqlite3",
        "2026-12-16_093005_diaria_.sqlite3", "../2026-12-16_093005_diaria_1.sqlite3",
        "2026-12-16_093005-1_diaria_1.sqlite3", "journal.sqlite3"}) {
    EXPECT_FALSE(parse_snapshot_name(bad)) << bad;
  }
}

TEST(SnapshotThinning, KeepsAWeekOfDaysAMonthOfWeeksAndAYearOfMonths) {
  GDate today;
  // A GDate has to be cleared before it is set.
  g_date_clear(&today, 1);
  g_date_set_dmy(&today, 16, G_DATE_DECEMBER, 2026);  // a Wednesday
  // One daily snapshot for each of the last 400 days.
  std::vector<SnapshotInfo> all;
  // One snapshot per day going back 400 days. Each is built through the name functions, so it
  // looks like one the store made.
  for (int back = 0; back < 400; ++back) {
    GDate day = today;
    g_date_subtract_days(&day, guint(back));
    char stamp[32];
    g_snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_080000", g_date_get_year(&day),
               g_date_get_month(&day), g_date_get_day(&day));
    all.push_back(*parse_snapshot_name(snapshot_name(stamp, 1, "diaria", 5)));
  }
  // Returns the names to delete; what is not listed counts as kept, by day.
  const std::vector<std::string> removed = snapshots_to_thin(all, today);
  std::set<std::string> kept;
  for (const SnapshotInfo& s : all)
    if (std::find(removed.begin(), removed.end(), s.name) == removed.end()) kept.insert(s.date.substr(0, 10));

  const struct {
    const char* date;
    bool kept;
    const char* why;
  } cases[] = {
      {"2026-12-16", true, "today"},
      {"2026-12-10", true, "six days old"},
      {"2026-12-09", true, "a week old, the newest of its week past the daily ones"},
      {"2026-12-08", false, "its week has a newer one"},
      {"2026-12-06", true, "newest of its week (Sunday)"},
      {"2026-11-29", true, "newest of the week before"},
      {"2026-11-22", true, "newest of its week"},
      {"2026-11-16", false, "thirty days old, its week has a newer one"},
      {"2026-11-15", true, "newest day of November's remaining days"},
      {"2026-11-14", false, "November already has a newer one"},
      {"2026-10-31", true, "newest of October"},
      {"2025-12-31", true, "newest of December last year"},
      {"2025-12-16", false, "more than a year old"},
  };
  for (const auto& c : cases) EXPECT_EQ(kept.count(c.date) == 1, c.kept) << c.date << ": " << c.why;
  // At most 7 daily, 5 weekly and 12 monthly snapshots are kept: 24 in all.
  EXPECT_LE(kept.size(), 7u + 5u + 12u);
}

}  // namespace
}  // namespace velune
