/*
 * Exercises JournalStore, a key-value journal kept in an SQLite file under each test's temporary
 * directory, through its public calls and a few testing hooks. Plain texts go through set, get,
 * remove and clear. Lists go through set_list with a ListPatch that puts rows and then replaces
 * the order, drops rows, places them, or stages slices under a token until a commit slice. Lists
 * are read back through get_list and get_list_part as one array text plus a comma-joined string of
 * row ids. Several tests open the same file with raw sqlite3 connections to build older layouts,
 * check committed rows or inspect query plans, so the table and index names are part of what is
 * checked. Failures are checked by ErrorCode and by substrings of the message text.
 */
#include "store/journal_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "store/journal_file.h"
#include "temp_dir_test.h"

namespace fs = std::filesystem;

namespace velune {
namespace {

using JournalStoreTest = TempDirTest;

// get returns a result whose value() is an optional, so a missing key is a successful read holding
// nullopt rather than an error; has_value() is the absence test used throughout the file.
TEST_F(JournalStoreTest, SetGetRemoveAndClear) {
  JournalStore store(db_path());
  ASSERT_TRUE(store.is_open()) << store.open_error();

  EXPECT_FALSE(store.get("dj_profiles").value().has_value());
  ASSERT_TRUE(store.set("dj_profiles", "[\"default\"]").ok());
  ASSERT_TRUE(store.set("appTheme", "dark").ok());
  EXPECT_EQ(store.get("dj_profiles").value(), "[\"default\"]");

  ASSERT_TRUE(store.remove("dj_profiles").ok());
  EXPECT_FALSE(store.get("dj_profiles").value().has_value());
  EXPECT_TRUE(store.remove("never-there").ok()) << "removing an absent key is not an error";

  // clear must drop every key, including appTheme, which was never removed one by one.
  ASSERT_TRUE(store.clear().ok());
  EXPECT_FALSE(store.get("appTheme").value().has_value());
}

// Two hundred sets of one key in a row, with i running from 0 to 199; only the last value, "199",
// may be read, so each set replaces the value and none is lost or reordered.
TEST_F(JournalStoreTest, LastOfABurstOfWritesWins) {
  JournalStore store(db_path());
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(store.set("dj_default_dreams", std::to_string(i)).ok());
  EXPECT_EQ(store.get("dj_default_dreams").value(), "199");
}

// An empty value is a present value: get must return an optional holding "" and not nullopt.
TEST_F(JournalStoreTest, EmptyValueIsStoredNotAbsent) {
  JournalStore store(db_path());
  ASSERT_TRUE(store.set("dj_default_cfg", "").ok());
  EXPECT_EQ(store.get("dj_default_cfg").value(), std::optional<std::string>(""));
}

// The inner scope destroys the first store before reopening, so the reopened store can only see
// what reached the file; a key that was set and then removed must stay absent after reopening.
TEST_F(JournalStoreTest, DataSurvivesReopen) {
  {
    JournalStore store(db_path());
    ASSERT_TRUE(store.set("dj_active_profile", "Viajes").ok());
    ASSERT_TRUE(store.set("borrada", "x").ok());
    ASSERT_TRUE(store.remove("borrada").ok());
  }
  JournalStore reopened(db_path());
  EXPECT_EQ(reopened.get("dj_active_profile").value(), "Viajes");
  EXPECT_FALSE(reopened.get("borrada").value().has_value());
}

// set must have committed before it returns: a second, read-only sqlite3 connection, opened while
// the first store is still alive, must find the row in the entries table.
TEST_F(JournalStoreTest, WritesReachTheFileBeforeSetReturns) {
  JournalStore store(db_path());
  ASSERT_TRUE(store.set("dj_default_dreams", "[1]").ok());

  // A second connection sees only committed data, while the first one is
  // still open and has not checkpointed.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db_path().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // The unique_ptr with sqlite3_close as its deleter closes the second connection on every way out
  // of the test, including a failed ASSERT.
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> other(raw, sqlite3_close);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(other.get(), "SELECT value FROM entries WHERE key = 'dj_default_dreams'",
                         -1, &stmt, nullptr),
      SQLITE_OK);
  // SQLITE_ROW here means the committed row is visible to the other connection; SQLITE_DONE would
  // mean it found nothing.
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "[1]");
  sqlite3_finalize(stmt);
}

TEST_F(JournalStoreTest, UsesWriteAheadLogAndFullSync) {
  JournalStore store(db_path());
  ASSERT_TRUE(store.is_open()) << store.open_error();
  EXPECT_EQ(store.pragma_for_testing("journal_mode"), "wal");
  EXPECT_EQ(store.pragma_for_testing("synchronous"), "2") << "2 is FULL";
}

// Each case is written and read back on one store, and SCOPED_TRACE tags any failure with the
// case's name. Multibyte UTF-8, separators, quotes, embedded NULs and an empty key would show as a
// mismatch under any truncation at a NUL, re-encoding or splicing of SQL text.
TEST_F(JournalStoreTest, TextRoundTripsUnchanged) {
  const struct {
    const char* what;
    std::string key;
    std::string value;
  } cases[] = {
      {"accents and em dash", "dj_Sueños — lúcidos_dreams", "«Volé» — sobre el mar"},
      {"emoji outside the BMP", "dj_🌙_cfg", "{\"t\":\"🌙✨🧿\"}"},
      {"line and paragraph separators", "k\u2028\u2029", "a\u2028b\u2029c"},
      {"quotes and SQL punctuation", "'; DROP TABLE entries; --", "\"'`\\%_"},
      {"embedded NUL", std::string("a\0b", 3), std::string("x\0y\0", 4)},
      {"empty key", "", "valor de la clave vacía"},
  };
  // One store serves all cases, so later cases also run with earlier keys present.
  JournalStore store(db_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(store.set(c.key, c.value).ok());
    EXPECT_EQ(store.get(c.key).value(), c.value);
  }
  // Keys that differ only in case or by a trailing NUL are distinct.
  ASSERT_TRUE(store.set("Viajes", "1").ok());
  ASSERT_TRUE(store.set("viajes", "2").ok());
  // std::string("viajes\0", 7) is seven bytes long and differs from "viajes" only by its trailing
  // NUL. A plain literal would stop at the NUL and collide with the previous key.
  ASSERT_TRUE(store.set(std::string("viajes\0", 7), "3").ok());
  EXPECT_EQ(store.get("Viajes").value(), "1");
  EXPECT_EQ(store.get("viajes").value(), "2");
  EXPECT_EQ(store.get(std::string("viajes\0", 7)).value(), "3");
}

// The value is 30 MiB, 31457280 bytes. Every 4097th byte is set to 'a' + i % 26; for example, i =
// 4097 gives 15, which is 'p'. A shifted, truncated or partly zeroed read-back would therefore
// fail the comparison.
TEST_F(JournalStoreTest, ThirtyMegabyteValueRoundTripsAcrossReopen) {
  std::string big(30 * 1024 * 1024, 'a');
  for (size_t i = 0; i < big.size(); i += 4097) big[i] = static_cast<char>('a' + i % 26);
  {
    JournalStore store(db_path());
    ASSERT_TRUE(store.set("dj_default_dreams", big).ok());
  }
  JournalStore reopened(db_path());
  // The result is kept whole so that ok() and error() can be checked before the value is
  // dereferenced.
  StoreResult result = reopened.get("dj_default_dreams");
  ASSERT_TRUE(result.ok()) << result.error().text;
  ASSERT_TRUE(result.value().has_value());
  // The strings are compared with == inside EXPECT_TRUE, so a mismatch prints only the size and
  // not two 30 MiB texts.
  EXPECT_TRUE(*result.value() == big) << "size " << result.value()->size();
}

TEST_F(JournalStoreTest, OpenFailureIsReportedByEveryOperation) {
  // Permission bits do not stop root, so the case uses a path no user can
  // open: its parent is a regular file. (Damaged files are set aside instead;
  // see journal_keeping_test.cpp.)
  const fs::path plain_file = dir_ / "fichero";
  // Writing a regular file here makes the journal path below it impossible to create as a
  // directory entry, so the open fails no matter which user runs the test.
  std::ofstream(plain_file) << "no soy una carpeta";
  const fs::path path = plain_file / "diario.db";

  JournalStore store(path.string());
  EXPECT_FALSE(store.is_open());
  const std::string& error = store.open_error();
  // rfind(prefix, 0) can only match at position 0, so comparing its result with 0 is a starts-with
  // check on the message.
  EXPECT_EQ(error.rfind("No se pudo abrir el diario «" + path.string() + "»", 0), 0u) << error;
  EXPECT_NE(error.find("no se puede crear ni abrir el archivo"), std::string::npos) << error;
  // The parenthesis comes from SQLite's own message, which is appended in parentheses in the same
  // way as "(m)" in the describe_store_failure test.
  EXPECT_NE(error.find('('), std::string::npos) << "SQLite's own message is appended";

  // The initializer list runs every operation once, both reads and writes, including snapshot and
  // restore_snapshot. Each one must fail with Unusable and repeat open_error word for word.
  for (const StoreResult& result :
       {store.get("k"), store.set("k", "v"), store.remove("k"), store.clear(),
        store.snapshot("importacion"), store.restore_snapshot("x")}) {
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, ErrorCode::Unusable);
    EXPECT_EQ(result.error().text, error);
  }
}

// limit_pages_for_testing caps the file at its current page count, so a write that needs new pages
// fails. A value of 256 KiB cannot fit in the pages the store already has.
TEST_F(JournalStoreTest, FullDiskFailsTheWriteAndKeepsEarlierData) {
  JournalStore store(db_path());
  ASSERT_TRUE(store.set("dj_default_symbols", "[]").ok());
  const long long pages = std::stoll(*store.pragma_for_testing("page_count"));
  ASSERT_TRUE(store.limit_pages_for_testing(pages));

  StoreResult result = store.set("dj_default_dreams", std::string(256 * 1024, 'z'));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().code, ErrorCode::DiskFull) << result.error().text;

  // The failed write left nothing half-done, and the store still works.
  EXPECT_FALSE(store.get("dj_default_dreams").value().has_value());
  // The earlier key keeps its value after the failed write.
  EXPECT_EQ(store.get("dj_default_symbols").value(), "[]");
  // The store stays usable after DiskFull: replacing a tiny value succeeds under the same cap.
  EXPECT_TRUE(store.set("dj_default_symbols", "[1]").ok());
}

// Builds a patch from the rows to put and an optional full order, leaving the drop list, the
// placements and the stage empty. A nullopt order keeps the stored order. An empty vector empties
// the list, as the "emptied" step shows.
ListPatch patch_of(std::vector<std::pair<std::string, std::string>> put,
                   std::optional<std::vector<std::string>> order) {
  return ListPatch{std::move(put), std::move(order), {}, {}, {}};
}

// The steps run in sequence on one key, each starting from the previous step's result. After each
// step, plain get and get_list must give the same whole text: the row values joined into an array
// in row order, while rows() gives the ids comma-joined. A row left out of a new order is dropped;
// for example, the order {"2","0"} drops row "1" and yields "[[3],{...}]".
TEST_F(JournalStoreTest, ListKeptAsRowsReadsBackAsOneText) {
  const struct {
    const char* what;
    ListPatch patch;
    const char* whole;
    const char* rows;
  } steps[] = {
      {"a whole list", patch_of({{"0", "{\"t\":\"Sueño — 1\"}"}, {"1", "2"}, {"2", "[3]"}}, {{"0", "1", "2"}}),
       "[{\"t\":\"Sueño — 1\"},2,[3]]", "0,1,2"},
      {"one changed record, order as it was", patch_of({{"1", "\"dos\""}}, std::nullopt),
       "[{\"t\":\"Sueño — 1\"},\"dos\",[3]]", "0,1,2"},
      {"a record dropped and the rest reordered", patch_of({}, {{"2", "0"}}),
       "[[3],{\"t\":\"Sueño — 1\"}]", "2,0"},
      {"a new record in the middle", patch_of({{"z9", "null"}}, {{"2", "z9", "0"}}),
       "[[3],null,{\"t\":\"Sueño — 1\"}]", "2,z9,0"},
      {"nothing changed", patch_of({}, std::nullopt), "[[3],null,{\"t\":\"Sueño — 1\"}]", "2,z9,0"},
      {"new records at both ends", patch_of({{"f", "\"f\""}, {"l", "\"l\""}}, {{"f", "2", "z9", "0", "l"}}),
       "[\"f\",[3],null,{\"t\":\"Sueño — 1\"},\"l\"]", "f,2,z9,0,l"},
      {"records moved", patch_of({}, {{"l", "0", "z9", "2", "f"}}),
       "[\"l\",{\"t\":\"Sueño — 1\"},null,[3],\"f\"]", "l,0,z9,2,f"},
      {"emptied", patch_of({}, std::vector<std::string>{}), "[]", ""},
  };
  JournalStore store(db_path());
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    StoreResult written = store.set_list("dj_default_dreams", step.patch);
    ASSERT_TRUE(written.ok()) << written.error().text;
    EXPECT_EQ(store.get("dj_default_dreams").value(), step.whole);
    StoreResult listed = store.get_list("dj_default_dreams");
    EXPECT_EQ(listed.value(), step.whole);
    EXPECT_EQ(listed.rows(), step.rows);
  }
  // A patch with a full order of just "a" replaces the whole list; the reopened store must read
  // "[1]" from the file.
  ASSERT_TRUE(store.set_list("dj_default_dreams", patch_of({{"a", "1"}}, {{"a"}})).ok());
  JournalStore reopened(db_path());
  EXPECT_EQ(reopened.get("dj_default_dreams").value(), "[1]");
}

// Builds a patch that has no full order. It holds the rows to put, the ids to drop, and placements
// as (new id, id it follows) pairs. An empty "follows" id puts the row at the start, as the "new
// row at the start" step shows.
ListPatch placing(std::vector<std::pair<std::string, std::string>> put, std::vector<std::string> drop,
                  std::vector<std::pair<std::string, std::string>> place) {
  return ListPatch{std::move(put), std::nullopt, std::move(drop), std::move(place), {}};
}

// A put of an id the list already holds changes its value in place ("a" becomes 10). Placements in
// one patch apply in their given order, so "g" can follow "f", which the same patch places. An id
// dropped earlier can be put and placed again ("b" after "e").
TEST_F(JournalStoreTest, RowsAddedAndRemovedWithoutTheWholeOrder) {
  const struct {
    const char* what;
    ListPatch patch;
    const char* whole;
    const char* rows;
  } steps[] = {
      {"a whole list", patch_of({{"a", "1"}, {"b", "2"}, {"c", "3"}}, {{"a", "b", "c"}}), "[1,2,3]", "a,b,c"},
      {"a new row at the end", placing({{"d", "4"}}, {}, {{"d", "c"}}), "[1,2,3,4]", "a,b,c,d"},
      {"a new row at the start", placing({{"e", "0"}}, {}, {{"e", ""}}), "[0,1,2,3,4]", "e,a,b,c,d"},
      {"a row removed and another changed", placing({{"a", "10"}}, {"b"}, {}), "[0,10,3,4]", "e,a,c,d"},
      {"two new rows in the middle, the second after the first",
       placing({{"f", "5"}, {"g", "6"}}, {}, {{"f", "a"}, {"g", "f"}}), "[0,10,5,6,3,4]", "e,a,f,g,c,d"},
      {"the last row removed and a removed id put back", placing({{"b", "2"}}, {"d"}, {{"b", "e"}}),
       "[0,2,10,5,6,3]", "e,b,a,f,g,c"},
  };
  JournalStore store(db_path());
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    StoreResult written = store.set_list("dj_default_dreams", step.patch);
    ASSERT_TRUE(written.ok()) << written.error().text;
    StoreResult listed = store.get_list("dj_default_dreams");
    EXPECT_EQ(listed.value(), step.whole);
    EXPECT_EQ(listed.rows(), step.rows);
  }
  // Each new row right after the first, until the room between two places
  // runs out and the list is numbered afresh.
  std::vector<std::string> order = {"e", "b", "a", "f", "g", "c"};
  // Each new id is placed after "e", so it lands directly after "e", ahead of the one placed
  // before it. The local order mirrors this by inserting at begin() + 1. The assert prints i when
  // a save fails.
  for (int i = 1; i <= 40; ++i) {
    const std::string id = "n" + std::to_string(i);
    order.insert(order.begin() + 1, id);
    ASSERT_TRUE(store.set_list("dj_default_dreams", placing({{id, "0"}}, {}, {{id, "e"}})).ok()) << i;
  }
  std::string rows;
  // Joins the ids with commas and no comma before the first, to match the rows() format.
  for (const std::string& id : order) rows += (rows.empty() ? "" : ",") + id;
  EXPECT_EQ(store.get_list("dj_default_dreams").rows(), rows);
}

// This test follows the same pattern with whole orders. Each patch puts only the new id and passes
// the full expected order, with the new id second.
TEST_F(JournalStoreTest, ManyRecordsInsertedBetweenTheSameTwoKeepTheirOrder) {
  JournalStore store(db_path());
  std::vector<std::string> order = {"a", "z"};
  ASSERT_TRUE(store.set_list("k", patch_of({{"a", "0"}, {"z", "0"}}, order)).ok());
  // Each new record goes right after the first, until the room between two
  // places runs out and the list is numbered afresh.
  for (int i = 1; i <= 40; ++i) {
    const std::string id = "n" + std::to_string(i);
    order.insert(order.begin() + 1, id);
    ASSERT_TRUE(store.set_list("k", patch_of({{id, std::to_string(i)}}, order)).ok()) << i;
  }
  std::string rows;
  for (const std::string& id : order) rows += (rows.empty() ? "" : ",") + id;
  EXPECT_EQ(store.get_list("k").rows(), rows);
}

// Builds a version-1 journal by hand. In it, lists keeps each list's order as a comma-joined text
// and list_rows keeps the values. Opening it with JournalStore must raise user_version to
// kJournalSchemaVersion and keep the data. For example, "c,a,b" reads as ["C","A","B"], and an
// empty order text '' reads as the empty list "[]".
TEST_F(JournalStoreTest, AJournalOfTheFirstLayoutKeepsEveryList) {
  // The first layout kept each list's order as one text of row ids.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_path().c_str(), &db), SQLITE_OK);
    const char* sql =
        "PRAGMA journal_mode=WAL; PRAGMA application_id = 1447382101; PRAGMA user_version = 1;"
        "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
        "CREATE TABLE lists (key TEXT PRIMARY KEY NOT NULL, rows TEXT NOT NULL);"
        "CREATE TABLE list_rows (key TEXT NOT NULL, row TEXT NOT NULL, value TEXT NOT NULL,"
        " PRIMARY KEY (key, row));"
        "INSERT INTO entries VALUES ('dj_default_cfg', '{\"tema\":1}');"
        "INSERT INTO lists VALUES ('dj_default_dreams', 'c,a,b'), ('dj_viajes_dreams', '');"
        "INSERT INTO list_rows VALUES ('dj_default_dreams', 'a', '\"A\"'),"
        " ('dj_default_dreams', 'b', '\"B\"'), ('dj_default_dreams', 'c', '\"C\"');";
    // sqlite3_exec runs the whole script, and a failure prints SQLite's message for that
    // connection.
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  JournalStore store(db_path());
  ASSERT_TRUE(store.is_open()) << store.open_error();
  EXPECT_EQ(store.pragma_for_testing("user_version"), std::to_string(kJournalSchemaVersion));
  StoreResult dreams = store.get_list("dj_default_dreams");
  EXPECT_EQ(dreams.value(), "[\"C\",\"A\",\"B\"]");
  EXPECT_EQ(dreams.rows(), "c,a,b");
  EXPECT_EQ(store.get("dj_viajes_dreams").value(), "[]");
  EXPECT_EQ(store.get("dj_default_cfg").value(), "{\"tema\":1}");
  // A write after the upgrade appends "d", and the reopened store must read all four values in
  // order.
  ASSERT_TRUE(store.set_list("dj_default_dreams", patch_of({{"d", "\"D\""}}, {{"c", "a", "b", "d"}})).ok());
  JournalStore reopened(db_path());
  EXPECT_EQ(reopened.get("dj_default_dreams").value(), "[\"C\",\"A\",\"B\",\"D\"]");
}

// How SQLite would run `query`: the plan's lines joined.
std::string query_plan(const std::string& path, const char* query) {
  // Opens its own connection each time. If the open or the prepare fails, the plan stays empty,
  // and any find() on it returns npos.
  sqlite3* db = nullptr;
  std::string plan;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, (std::string("EXPLAIN QUERY PLAN ") + query).c_str(), -1, &stmt, nullptr);
    // The stmt check stops the loop when prepare failed. Column 3 of an EXPLAIN QUERY PLAN row
    // holds the step's detail text, and each detail is appended with "; ".
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
      plan.append(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3))).append("; ");
    sqlite3_finalize(stmt);
  }
  // sqlite3_close also runs when the open failed, since sqlite3_open can hand back a handle even
  // on failure, and closing a null handle does nothing.
  sqlite3_close(db);
  return plan;
}

// A part of a list, read in order from an offset.
constexpr const char* kPartRead =
    "SELECT row, value FROM list_rows WHERE key = 'k' ORDER BY position LIMIT 10 OFFSET 5";
// Where each row of a list lies, asked by every save that changes the order.
constexpr const char* kPlaces = "SELECT row, position FROM list_rows WHERE key = 'k'";

// Journals of every earlier layout gain the index that reads a list in
// order without sorting it and tells where each row lies without reading
// the records, keep their rows, and keep the layout's version.
TEST_F(JournalStoreTest, EveryLayoutReadsAListInOrderThroughItsIndex) {
  // Both layouts put "b" before "a": version 1 through the order text 'b,a', and version 2 through
  // positions 1024 and 2048. So both must read "[2,1]" after the upgrade.
  const struct {
    const char* layout;
    const char* sql;
  } cases[] = {
      {"first, the order as one text",
       "PRAGMA application_id = 1447382101; PRAGMA user_version = 1;"
       "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
       "CREATE TABLE lists (key TEXT PRIMARY KEY NOT NULL, rows TEXT NOT NULL);"
       "CREATE TABLE list_rows (key TEXT NOT NULL, row TEXT NOT NULL, value TEXT NOT NULL,"
       " PRIMARY KEY (key, row));"
       "INSERT INTO lists VALUES ('k', 'b,a');"
       "INSERT INTO list_rows VALUES ('k', 'a', '1'), ('k', 'b', '2');"},
      {"second, places without an index",
       "PRAGMA application_id = 1447382101; PRAGMA user_version = 2;"
       "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
       "CREATE TABLE lists (key TEXT PRIMARY KEY NOT NULL);"
       "CREATE TABLE list_rows (key TEXT NOT NULL, row TEXT NOT NULL, value TEXT NOT NULL,"
       " position INTEGER NOT NULL, PRIMARY KEY (key, row));"
       "INSERT INTO lists VALUES ('k');"
       "INSERT INTO list_rows VALUES ('k', 'a', '1', 2048), ('k', 'b', '2', 1024);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    // The file is removed before each case, so each case starts from its own hand-built layout.
    std::filesystem::remove(db_path());
    {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(db_path().c_str(), &db), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
      sqlite3_close(db);
    }
    // Before JournalStore opens the file, the plan must not use list_rows_by_place, so the later
    // checks show the index was added by the store.
    ASSERT_EQ(query_plan(db_path(), kPartRead).find("list_rows_by_place"), std::string::npos);
    {
      JournalStore store(db_path());
      ASSERT_TRUE(store.is_open()) << store.open_error();
      EXPECT_EQ(store.pragma_for_testing("user_version"), std::to_string(kJournalSchemaVersion));
      EXPECT_EQ(store.get_list("k").value(), "[2,1]");
    }
    const std::string plan = query_plan(db_path(), kPartRead);
    EXPECT_NE(plan.find("list_rows_by_place"), std::string::npos) << plan;
    // A "TEMP B-TREE" step would mean SQLite sorts the rows for ORDER BY; its absence shows the
    // index supplies the order.
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    const std::string places = query_plan(db_path(), kPlaces);
    // A covering index answers the query from the index alone, without reading the table's values.
    EXPECT_NE(places.find("COVERING INDEX list_rows_by_place"), std::string::npos) << places;
  }
}

// Every case must fail with StaleList and change nothing, which is checked once after the loop.
// The cases cover puts of ids the list lacks, orders naming missing or repeated ids, a put left
// out of the order, an uppercase id, patches to a plain text or an absent key, and bad placements
// and drops.
TEST_F(JournalStoreTest, AListPatchThatDoesNotFitChangesNothing) {
  JournalStore store(db_path());
  ASSERT_TRUE(store.set("dj_default_symbols", "[\"plano\"]").ok());
  ASSERT_TRUE(store.set_list("dj_default_dreams", patch_of({{"a", "1"}, {"b", "2"}}, {{"a", "b"}})).ok());
  const struct {
    const char* what;
    const char* key;
    ListPatch patch;
  } cases[] = {
      {"a changed row the list lacks", "dj_default_dreams", patch_of({{"a", "9"}, {"c", "3"}}, std::nullopt)},
      {"an order naming a missing row", "dj_default_dreams", patch_of({{"a", "9"}}, {{"a", "b", "c"}})},
      {"a row twice in the order", "dj_default_dreams", patch_of({{"a", "9"}}, {{"a", "b", "a"}})},
      {"a row put but left out of the order", "dj_default_dreams", patch_of({{"c", "3"}}, {{"a", "b"}})},
      {"a row id with other characters", "dj_default_dreams", patch_of({{"A", "3"}}, {{"a", "b", "A"}})},
      {"changes to a key that holds a plain text", "dj_default_symbols", patch_of({}, std::nullopt)},
      {"changes to a key that holds nothing", "dj_default_people", patch_of({{"a", "1"}}, std::nullopt)},
      {"a new row after one the list lacks", "dj_default_dreams", placing({{"c", "3"}}, {}, {{"c", "x"}})},
      {"a new row the list already holds", "dj_default_dreams", placing({{"a", "3"}}, {}, {{"a", "b"}})},
      {"a row placed but not put", "dj_default_dreams", placing({}, {}, {{"c", "a"}})},
      {"a row dropped that the list lacks", "dj_default_dreams", placing({{"a", "9"}}, {"x"}, {})},
      {"a row dropped from a key that holds nothing", "dj_default_people", placing({}, {"a"}, {})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StoreResult result = store.set_list(c.key, c.patch);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, ErrorCode::StaleList) << result.error().text;
  }
  // After all twelve refusals, both keys hold what they had before, and dj_default_people still
  // does not exist.
  EXPECT_EQ(store.get("dj_default_dreams").value(), "[1,2]");
  EXPECT_EQ(store.get_list("dj_default_dreams").rows(), "a,b");
  EXPECT_EQ(store.get("dj_default_symbols").value(), "[\"plano\"]");
  EXPECT_FALSE(store.get("dj_default_people").value().has_value());
}

// One message of a save in slices: `slice` of the save `token`, the last
// one when `order` is given.
ListPatch slice_of(const char* token, size_t slice, std::vector<std::pair<std::string, std::string>> put,
                   std::optional<std::vector<std::string>> order = std::nullopt) {
  // The commit flag is set exactly when an order is given, so only the final slice carries the
  // order and writes the stage.
  const bool commit = order.has_value();
  return ListPatch{std::move(put), std::move(order), {}, {}, ListStage{token, slice, commit}};
}

TEST_F(JournalStoreTest, ASaveInSlicesLandsWholeAtItsCommitOrNotAtAll) {
  JournalStore store(db_path());
  ASSERT_TRUE(store.set_list("dj_default_dreams", patch_of({{"a", "1"}, {"b", "2"}}, {{"a", "b"}})).ok());
  // Reads the list's whole text; the dereference assumes the key holds a value.
  const auto stored = [&] { return *store.get_list("dj_default_dreams").value(); };

  // The slices touch nothing on disk; the commit writes them and its own rows.
  ASSERT_TRUE(store.set_list("dj_default_dreams", slice_of("t1", 0, {{"a", "10"}, {"c", "30"}})).ok());
  ASSERT_TRUE(store.set_list("dj_default_dreams", slice_of("t1", 1, {{"d", "40"}})).ok());
  // The second store opened next reads the file itself, so its "[1,2]" shows that nothing of the
  // stage was written. staged_bytes shows the slices are held by the first store.
  EXPECT_EQ(stored(), "[1,2]");
  EXPECT_GT(store.staged_bytes_for_testing(), 0u);
  JournalStore other(db_path());
  EXPECT_EQ(*other.get("dj_default_dreams").value(), "[1,2]");
  StoreResult committed = store.set_list("dj_default_dreams", slice_of("t1", 2, {{"b", "20"}}, {{"d", "a", "b", "c"}}));
  ASSERT_TRUE(committed.ok()) << committed.error().text;
  // The stage holds a=10, c=30 and d=40, and the commit adds b=20 with the order d,a,b,c; this
  // gives [40,10,20,30].
  EXPECT_EQ(stored(), "[40,10,20,30]");
  EXPECT_EQ(store.staged_bytes_for_testing(), 0u);

  // A commit that does not fit what is stored writes none of the staged rows.
  ASSERT_TRUE(store.set_list("dj_default_dreams", slice_of("t2", 0, {{"a", "11"}})).ok());
  // The commit's order names "x", which exists nowhere, so the commit is stale. The staged a=11
  // and the commit's own e=50 are both discarded, and the held bytes drop to 0.
  StoreResult stale = store.set_list("dj_default_dreams", slice_of("t2", 1, {{"e", "50"}}, {{"a", "x"}}));
  EXPECT_EQ(stale.error().code, ErrorCode::StaleList) << stale.error().text;
  EXPECT_EQ(stored(), "[40,10,20,30]");
  EXPECT_EQ(store.staged_bytes_for_testing(), 0u);

  // So does one the disk cannot take.
  ASSERT_TRUE(store.set_list("dj_default_dreams", slice_of("t3", 0, {{"a", "\"" + std::string(64 * 1024, 'z') + "\""}})).ok());
  const long long pages = std::stoll(*store.pragma_for_testing("page_count"));
  // The 64 KiB value is staged before the cap, so it only needs new pages when the commit writes
  // it; the commit therefore fails with DiskFull and also clears the stage.
  ASSERT_TRUE(store.limit_pages_for_testing(pages));
  StoreResult full = store.set_list("dj_default_dreams", slice_of("t3", 1, {{"f", "60"}}, {{"a", "b", "c", "d", "f"}}));
  EXPECT_EQ(full.error().code, ErrorCode::DiskFull) << full.error().text;
  EXPECT_EQ(stored(), "[40,10,20,30]");
  EXPECT_EQ(store.staged_bytes_for_testing(), 0u);
}

TEST_F(JournalStoreTest, AStageThatIsNotFinishedIsNeverWritten) {
  JournalStore store(db_path());
  // Caps what a stage may hold at 64 bytes. A slice with a 64-character value goes over it, while
  // the one-character values fit.
  store.limit_staged_for_testing(64);
  ASSERT_TRUE(store.set_list("dj_default_dreams", patch_of({{"a", "1"}}, {{"a"}})).ok());
  ASSERT_TRUE(store.set("dj_default_symbols", "[]").ok());
  const struct {
    const char* what;
    // What comes between the stage's first slice and its commit.
    std::function<StoreResult()> between;
    // Only a slice for another key leaves this key's stage alive; the other cases each abandon it.
    bool lands;
  } cases[] = {
      {"a new stage of the same key", [&] { return store.set_list("dj_default_dreams", slice_of("nuevo", 0, {{"a", "7"}})); },
       false},
      {"a whole write of the key", [&] { return store.set_list("dj_default_dreams", patch_of({{"a", "1"}}, {{"a"}})); },
       false},
      {"the key set as a text", [&] { return store.set("dj_default_dreams", "[1]"); }, false},
      {"the key in a transaction of several",
       [&] { return store.set_many({{"dj_default_dreams", "[1]"}, {"dj_default_people", "[]"}}); }, false},
      {"the page that staged it gone", [&] { store.discard_staged(); return StoreResult::done(); }, false},
      {"a slice of another name", [&] { return store.set_list("dj_default_dreams", slice_of("otro", 1, {{"a", "8"}})); },
       false},
      {"a slice out of turn", [&] { return store.set_list("dj_default_dreams", slice_of("viejo", 2, {{"a", "8"}})); },
       false},
      {"a slice over the limit",
       [&] { return store.set_list("dj_default_dreams", slice_of("viejo", 1, {{"a", std::string(64, '9')}})); },
       false},
      {"a slice of another key", [&] { return store.set_list("dj_default_people", slice_of("viejo", 1, {{"a", "8"}})); },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case begins the stage "viejo" with a=9 and then runs what comes between.
    ASSERT_TRUE(store.set_list("dj_default_dreams", slice_of("viejo", 0, {{"a", "9"}})).ok());
    // The result of the intervening call is ignored; only its effect on the stage of
    // dj_default_dreams matters. For example, the dj_default_people slice has no stage of its own
    // to join.
    c.between();
    StoreResult commit = store.set_list("dj_default_dreams", slice_of("viejo", 1, {}, {{"a"}}));
    if (c.lands) {
      EXPECT_TRUE(commit.ok()) << commit.error().text;
      EXPECT_EQ(*store.get("dj_default_dreams").value(), "[9]");
      // Puts the key back to "[1]" so that the next case starts from the same stored state.
      ASSERT_TRUE(store.set_list("dj_default_dreams", patch_of({{"a", "1"}}, {{"a"}})).ok());
    } else {
      EXPECT_FALSE(commit.ok());
      EXPECT_EQ(commit.error().code, ErrorCode::StaleList) << commit.error().text;
      EXPECT_EQ(*store.get("dj_default_dreams").value(), "[1]");
    }
    // Nothing may stay held after a case, whether its commit landed or was refused.
    EXPECT_EQ(store.staged_bytes_for_testing(), 0u);
  }
  // Each refusal says why.
  const struct {
    const char* what;
    ListPatch patch;
    ErrorCode code;
    const char* says;
  } refusals[] = {
      {"a token with capitals", slice_of("Viejo", 0, {{"a", "1"}}), ErrorCode::BadRequest, "nombre válido"},
      {"a commit with no stage begun", slice_of("nada", 3, {}, {{"a"}}), ErrorCode::StaleList, "no hay en curso"},
      {"too much held", slice_of("grande", 0, {{"a", std::string(100, '1')}}), ErrorCode::TooBig, "demasiado grande"},
  };
  // The three refusals are an uppercase token (BadRequest), a commit with no stage begun
  // (StaleList) and a 100-byte value over the 64-byte cap (TooBig). Each is matched by a phrase of
  // its message.
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.what);
    StoreResult result = store.set_list("dj_default_dreams", r.patch);
    EXPECT_EQ(result.error().code, r.code);
    EXPECT_NE(result.error().text.find(r.says), std::string::npos) << result.error().text;
  }
  ASSERT_TRUE(store.set_list("dj_default_dreams", slice_of("fuera", 0, {{"a", "5"}})).ok());
  // Slice 2 straight after slice 0 is out of turn. It is refused as BadRequest, and it also ends
  // the stage: the key keeps "[1]" and nothing stays held.
  StoreResult wrong_turn = store.set_list("dj_default_dreams", slice_of("fuera", 2, {{"a", "6"}}));
  EXPECT_EQ(wrong_turn.error().code, ErrorCode::BadRequest);
  EXPECT_NE(wrong_turn.error().text.find("fuera de turno"), std::string::npos) << wrong_turn.error().text;
  EXPECT_EQ(*store.get("dj_default_dreams").value(), "[1]");
  EXPECT_EQ(store.staged_bytes_for_testing(), 0u);
}

// A ListPart holds {end, count}. end is an exclusive index from the list's start, and nullopt
// means the list's end; the part is up to count records ending just before end. For example, {3,2}
// on a..e gives indexes 1 and 2, that is b and c, with part_start 1. An end of 9 is clamped to 5
// and gives e with part_start 4. part_total is always the whole list's length.
TEST_F(JournalStoreTest, AListIsReadInPartsFromItsEnd) {
  JournalStore store(db_path());
  ASSERT_TRUE(store.set_list("dj_default_dreams",
                             patch_of({{"a", "1"}, {"b", "{\"t\":\"dos — 2\"}"}, {"c", "3"}, {"d", "4"}, {"e", "5"}},
                                      {{"a", "b", "c", "d", "e"}}))
                  .ok());
  // An empty order makes an empty list that exists; it is not an absent key.
  ASSERT_TRUE(store.set_list("dj_default_people", patch_of({}, std::vector<std::string>{})).ok());
  const struct {
    const char* what;
    const char* key;
    ListPart part;
    const char* value;
    const char* rows;
    size_t start, total;
  } cases[] = {
      {"the newest two", "dj_default_dreams", {std::nullopt, 2}, "[4,5]", "d,e", 3, 5},
      {"the two before them", "dj_default_dreams", {3, 2}, "[{\"t\":\"dos — 2\"},3]", "b,c", 1, 5},
      {"fewer left than asked", "dj_default_dreams", {1, 2}, "[1]", "a", 0, 5},
      {"more asked than the list holds", "dj_default_dreams", {std::nullopt, 50}, "[1,{\"t\":\"dos — 2\"},3,4,5]",
       "a,b,c,d,e", 0, 5},
      {"an end past the list reads to its end", "dj_default_dreams", {9, 1}, "[5]", "e", 4, 5},
      {"nothing before the first record", "dj_default_dreams", {0, 3}, "[]", "", 0, 5},
      {"an empty list", "dj_default_people", {std::nullopt, 3}, "[]", "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StoreResult part = store.get_list_part(c.key, c.part);
    ASSERT_TRUE(part.ok()) << part.error().text;
    EXPECT_EQ(part.value(), c.value);
    EXPECT_EQ(part.rows(), c.rows);
    EXPECT_EQ(part.part_start(), c.start);
    EXPECT_EQ(part.part_total(), c.total);
  }
  // A key holding a plain text ignores the part it is asked for and comes back whole, with no
  // rows. An absent key reads as nullopt.
  ASSERT_TRUE(store.set("dj_default_symbols", "[\"plano\"]").ok());
  StoreResult plain = store.get_list_part("dj_default_symbols", {std::nullopt, 1});
  EXPECT_EQ(plain.value(), "[\"plano\"]") << "a plain text comes whole";
  EXPECT_FALSE(plain.rows().has_value());
  EXPECT_FALSE(store.get_list_part("dj_default_nothing", {std::nullopt, 1}).value().has_value());
}

// parse_list_part reads "end,count". end may be left empty for nullopt, and count must be a
// positive number. Texts without a comma, with a sign, an empty count, a third field or an
// exponent are refused, as is the ten-digit end in the last case.
TEST(ParseListPart, ReadsEndAndCount) {
  const struct {
    const char* text;
    bool ok;
    std::optional<size_t> end;
    size_t count;
  } cases[] = {
      {",500", true, std::nullopt, 500}, {"1200,500", true, 1200, 500}, {"0,1", true, 0, 1},
      {"", false, {}, 0},                {"500", false, {}, 0},         {",0", false, {}, 0},
      {"-1,5", false, {}, 0},            {"1,", false, {}, 0},          {"1,2,3", false, {}, 0},
      {"1e3,5", false, {}, 0},           {"1234567890,1", false, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ListPart part;
    ASSERT_EQ(parse_list_part(c.text, part), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(part.end, c.end);
    EXPECT_EQ(part.count, c.count);
  }
}

// A plain set and a set_list replace each other's form of the same key. After a plain write, a
// patch without an order is refused, because it has no rows to edit. remove of one list leaves
// other lists' rows, and clear drops every key.
TEST_F(JournalStoreTest, PlainTextAndRowsReplaceEachOther) {
  JournalStore store(db_path());
  ASSERT_TRUE(store.set("dj_default_dreams", "[\"antiguo\"]").ok());
  EXPECT_FALSE(store.get_list("dj_default_dreams").rows().has_value()) << "a plain text has no rows";

  ASSERT_TRUE(store.set_list("dj_default_dreams", patch_of({{"0", "\"nuevo\""}}, {{"0"}})).ok());
  EXPECT_EQ(store.get("dj_default_dreams").value(), "[\"nuevo\"]");

  ASSERT_TRUE(store.set("dj_default_dreams", "[\"importado\"]").ok());
  EXPECT_EQ(store.get("dj_default_dreams").value(), "[\"importado\"]");
  EXPECT_FALSE(store.get_list("dj_default_dreams").rows().has_value());
  EXPECT_FALSE(store.set_list("dj_default_dreams", patch_of({{"0", "1"}}, std::nullopt)).ok())
      << "the old rows went with the plain write";

  ASSERT_TRUE(store.set_list("dj_default_dreams", patch_of({{"0", "1"}}, {{"0"}})).ok());
  ASSERT_TRUE(store.set_list("dj_x_dreams", patch_of({{"0", "2"}}, {{"0"}})).ok());
  ASSERT_TRUE(store.remove("dj_default_dreams").ok());
  EXPECT_FALSE(store.get("dj_default_dreams").value().has_value());
  EXPECT_EQ(store.get("dj_x_dreams").value(), "[2]") << "other lists keep their rows";
  ASSERT_TRUE(store.clear().ok());
  EXPECT_FALSE(store.get("dj_x_dreams").value().has_value());
}

// describe_store_failure(action, sqlite code, message) returns an Error whose kind follows from
// the code and whose text is "action: reason (message)". In these cases the extended codes
// SQLITE_IOERR_FSYNC and SQLITE_READONLY_DBMOVED map to the same kind as their families.
TEST(DescribeStoreFailure, NamesActionReasonAndSqliteMessage) {
  const struct {
    int code;
    ErrorCode kind;
    const char* expected;
  } cases[] = {
      {SQLITE_FULL, ErrorCode::DiskFull, "No se pudo guardar: el disco está lleno (m)"},
      {SQLITE_IOERR_FSYNC, ErrorCode::WriteFailed,
       "No se pudo guardar: falló la lectura o la escritura en el disco (m)"},
      {SQLITE_READONLY_DBMOVED, ErrorCode::ReadOnly,
       "No se pudo guardar: el archivo del diario es de solo lectura (m)"},
      {SQLITE_BUSY, ErrorCode::Busy,
       "No se pudo guardar: otra ventana de Velune está usando el diario; "
       "inténtalo de nuevo (m)"},
      {SQLITE_CORRUPT, ErrorCode::Damaged,
       "No se pudo guardar: el archivo del diario está dañado o no es un diario de Velune (m)"},
  };
  for (const auto& c : cases) {
    const Error error = describe_store_failure("No se pudo guardar", c.code, "m");
    EXPECT_EQ(error.code, c.kind) << c.expected;
    EXPECT_EQ(error.text, c.expected);
  }
  // With an empty SQLite message, no parentheses are appended.
  EXPECT_EQ(describe_store_failure("No se pudo leer", SQLITE_NOMEM, "").text,
            "No se pudo leer: no queda memoria libre");
}

}  // namespace
}  // namespace velune
