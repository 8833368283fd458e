// The folder sync: the merge rule, the names found in a folder, hostile
// files, and passes between two journals sharing one folder.

#include <gtest/gtest.h>
#include <glib.h>
#include <sqlite3.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

// Builds one version of item d1 stamped {at, device}; a null body makes a tombstone with no
// record. For example, version(100, "a", "uno") carries the record {"id":"d1","body":"uno"}, and
// version(200, "b", nullptr) is a delete stamped 200 by b.
Version version(long long at, const char* device, const char* body, std::vector<Stamp> history = {}) {
  Version v;
  v.item = "d1";
  v.stamp = {at, device};
  v.history = history;
  if (body)
    v.record = std::string("{\"id\":\"d1\",\"body\":\"") + body + "\"}";
  else
    v.deleted = true;
  return v;
}

// Gives every tombstone the same text, "<deleted>", so a winner or loser can be compared as one
// string whether it is a record or a delete.
std::string body_of(const Version& v) { return v.deleted ? "<deleted>" : v.record; }

// Each case feeds merge_versions a set of versions and states which one must win and which must be
// listed as conflicts. A version whose history names another's stamp was made from it, so it
// replaces that one even with an earlier clock and does not list it.
TEST(SyncMerge, LaterWinsUnlessAVersionWasMadeFromTheOther) {
  struct Case {
    const char* what;
    std::vector<Version> versions;
    // A null winner means the merged winner must be a tombstone.
    const char* winner;                 // body, nullptr for a tombstone
    // Bodies are compared without regard to order, because both lists are sorted before the check.
    std::vector<const char*> losers;    // bodies listed as conflicts
  };
  // Read against the rule, case three is the worked one: "dos" is stamped 300 and "uno" 500, but
  // dos's history holds {500, "a"}, so dos wins and nothing is listed. In case two the times are
  // equal and "b" wins over "a" whichever order the versions are given in.
  const std::vector<Case> cases = {
      {"the later edit wins; the earlier is listed",
       {version(100, "a", "uno"), version(200, "b", "dos")}, "dos", {"uno"}},
      {"equal times: the device orders them the same everywhere",
       {version(100, "b", "dos"), version(100, "a", "uno")}, "dos", {"uno"}},
      {"an edit made from the other replaces it even with an earlier clock",
       {version(500, "a", "uno"), version(300, "b", "dos", {Stamp{500, "a"}})}, "dos", {}},
      {"a delete after the last edit removes; the concurrent edit is listed",
       {version(100, "a", "uno"), version(200, "b", nullptr)}, nullptr, {"uno"}},
      {"an edit after a delete brings the record back, nothing listed",
       {version(300, "a", "tres"), version(200, "b", nullptr)}, "tres", {}},
      {"a delete made from the only edit removes without a conflict",
       {version(900, "a", "uno"), version(100, "b", nullptr, {Stamp{900, "a"}})}, nullptr, {}},
      {"the same content from two devices is not a conflict",
       {version(100, "a", "igual"), version(200, "b", "igual")}, "igual", {}},
      {"the same version read twice counts once",
       {version(100, "a", "uno"), version(100, "a", "uno")}, "uno", {}},
      {"a version named further back in the history is replaced knowingly too",
       {version(900, "a", "uno"), version(100, "c", "tres", {Stamp{50, "b"}, Stamp{900, "a"}})}, "tres", {}},
      {"three heads: the latest wins, both others listed",
       {version(100, "a", "uno"), version(300, "c", "tres"), version(200, "b", "dos")}, "tres",
       {"uno", "dos"}},
  };
  for (const Case& c : cases) {
    Merged m = merge_versions(c.versions);
    // The expected body is wrapped by the same helper, so "dos" is compared as
    // {"id":"d1","body":"dos"}, in the form merge_versions returns it.
    EXPECT_EQ(body_of(m.winner), c.winner ? body_of(version(0, "", c.winner)) : "<deleted>") << c.what;
    std::vector<std::string> losers, expected;
    for (const Version& v : m.losers) losers.push_back(body_of(v));
    for (const char* body : c.losers) expected.push_back(body_of(version(0, "", body)));
    // Sorting both lists means the three-heads case passes whatever order merge_versions gives
    // "uno" and "dos" in.
    std::sort(losers.begin(), losers.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(losers, expected) << c.what;
  }
}

// classify_name must recognise a conflict copy only in its full pattern,
// <name>.sync-conflict-<8-digit date>-<6-digit time>-<7 characters>.json, and map it back to
// <name>.json. A short date, a path in the device part, temporary or partial downloads, hidden
// names and names with extra dots are all Ignored.
TEST(SyncNames, ConflictCopiesAndTemporaryFiles) {
  using T = FolderName::Type;
  struct Case {
    const char* name;
    T type;
    const char* file;
  };
  const Case cases[] = {
      {"3f2a-b1.json", T::Json, "3f2a-b1.json"},
      {"3f2a-b1.sync-conflict-20260512-081530-ABCDEF7.json", T::ConflictCopy, "3f2a-b1.json"},
      {"symbols.sync-conflict-20260512-081530-Q2W3E4R.json", T::ConflictCopy, "symbols.json"},
      {"a.sync-conflict-2026051-081530-ABCDEF7.json", T::Ignored, ""},
      {"a.sync-conflict-20260512-081530-../x.json", T::Ignored, ""},
      {".syncthing.3f2a.json.tmp", T::Ignored, ""},
      {"~syncthing~3f2a.json.tmp", T::Ignored, ""},
      {"3f2a.json.part", T::Ignored, ""},
      {"3f2a.json.crdownload", T::Ignored, ""},
      {".3f2a.json.velune-tmp", T::Ignored, ""},
      {".stfolder", T::Ignored, ""},
      {"a.b.json", T::Ignored, ""},
      {".json", T::Ignored, ""},
  };
  // Only names that are not Ignored are checked for the file they map to.
  for (const Case& c : cases) {
    const FolderName n = classify_name(c.name);
    EXPECT_EQ(n.type, c.type) << c.name;
    if (c.type != T::Ignored) {
      EXPECT_EQ(n.file, c.file) << c.name;
    }
  }
  // Ids that cannot be file names are carried under a name made from them.
  EXPECT_EQ(dream_file_id("3f2a-b1"), "3f2a-b1");
  // Each of these ids, which are a path, empty, hidden, already prefixed, or 65 characters long,
  // must come out as a plain id that begins with "x-".
  for (const char* id : {"../../etc/passwd", "a/b", "", ".hidden", "x-abc", std::string(65, 'a').c_str()}) {
    const std::string file = dream_file_id(id);
    EXPECT_TRUE(is_plain_id(file)) << id;
    EXPECT_EQ(file.rfind("x-", 0), 0u) << id;
  }
}

// Reads the whole file as bytes, with no line-ending translation.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates any missing parent folders first, then writes the text over whatever the file held.
void spit(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Each side keeps its journal and sync ledger in its own subfolder of the temporary directory,
// while every side is started on the one shared folder "Compartida". This stands in for computers
// that all see the same synced files.
class SyncFolderTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    folder_ = dir_ / "Compartida";
    fs::create_directories(folder_);
  }

  struct Side {
    std::unique_ptr<JournalStore> store;
    std::unique_ptr<SyncEngine> engine;
  };

  // Opens the side's journal and engine, checks that both are usable, and starts the engine on the
  // shared folder. Both objects are held by unique_ptr, so the Side can be returned by value.
  Side side(const std::string& name) {
    fs::create_directories(dir_ / name);
    Side s{std::make_unique<JournalStore>((dir_ / name / "journal.sqlite3").string()),
           std::make_unique<SyncEngine>((dir_ / name / "sync.sqlite3").string())};
    EXPECT_TRUE(s.store->is_open());
    EXPECT_TRUE(s.engine->ok()) << s.engine->open_error();
    EXPECT_TRUE(s.engine->start(folder_.string()).ok());
    return s;
  }

  // Replaces the whole default dreams list with the given records, in rows "0", "1" and so on, in
  // the given order. An empty vector leaves the list empty, which is how a delete is made in these
  // tests.
  static void put_dreams(JournalStore& store, const std::vector<std::string>& records) {
    ListPatch patch;
    std::vector<std::string> order;
    for (size_t i = 0; i < records.size(); ++i) {
      patch.put.emplace_back(std::to_string(i), records[i]);
      order.push_back(std::to_string(i));
    }
    patch.order = order;
    ASSERT_TRUE(store.set_list("dj_default_dreams", patch).ok());
  }

  // Gives an empty string when the journal has no dreams value at all.
  static std::string dreams(JournalStore& store) {
    StoreResult r = store.get("dj_default_dreams");
    return r.value() ? *r.value() : "";
  }

  // Path of a dream's file in the folder layout: profiles/<profile folder id of
  // "default">/dreams/<id>.json.
  fs::path dream_file(const std::string& id) const {
    return folder_ / "profiles" / profile_folder_id("default") / "dreams" / (id + ".json");
  }

  fs::path folder_;
};

// a creates a dream, and b's pass brings it into b's journal. An idle pass then rewrites nothing.
// After that, b's delete turns the file into a tombstone, and a's next pass removes the dream from
// a's journal without listing a conflict.
TEST_F(SyncFolderTest, ADreamTravelsBothWaysAndADeleteLeavesATombstone) {
  Side a = side("a"), b = side("b");
  put_dreams(*a.store, {R"({"id":"d1","title":"El faro","body":"<p>agua</p>"})"});
  PassReport first = a.engine->pass(*a.store, true, 1000);
  ASSERT_TRUE(first.ok) << first.error;
  // The first pass also lays out the folder: its format marker, a readme, and a file for this
  // device.
  for (const char* file : {"velune-sync.json", "LEEME.md"}) EXPECT_TRUE(fs::exists(folder_ / file)) << file;
  EXPECT_TRUE(fs::exists(folder_ / "devices" / (a.engine->device_id() + ".json")));
  EXPECT_NE(slurp(dream_file("d1")).find("\"El faro\""), std::string::npos);

  PassReport got = b.engine->pass(*b.store, true, 2000);
  ASSERT_TRUE(got.ok) << got.error;
  EXPECT_TRUE(got.journal_changed);
  // b's pass sees two devices: a's file and its own.
  EXPECT_EQ(got.devices, 2);
  EXPECT_EQ(dreams(*b.store), R"([{"id":"d1","title":"El faro","body":"<p>agua</p>"}])");

  // Nothing changed: a pass (as at start) writes nothing.
  const auto before = fs::last_write_time(dream_file("d1"));
  // The file's write time is compared as well as the count, so a rewrite with identical text would
  // still be caught.
  PassReport idle = a.engine->pass(*a.store, true, 3000);
  EXPECT_EQ(idle.files_written, 0);
  EXPECT_EQ(fs::last_write_time(dream_file("d1")), before);

  // Emptying b's list is b's delete of d1. The file keeps a deleted_at and drops the record, so
  // the title no longer appears in it.
  put_dreams(*b.store, {});
  ASSERT_TRUE(b.engine->pass(*b.store, true, 4000).ok);
  const std::string tomb = slurp(dream_file("d1"));
  EXPECT_NE(tomb.find("\"deleted_at\""), std::string::npos) << tomb;
  EXPECT_EQ(tomb.find("El faro"), std::string::npos) << tomb;
  PassReport gone = a.engine->pass(*a.store, true, 5000);
  EXPECT_TRUE(gone.journal_changed);
  EXPECT_EQ(dreams(*a.store), "[]");
  // a had not changed d1 since it wrote it, so the delete replaces it knowingly and nothing is
  // listed.
  EXPECT_EQ(gone.conflicts_added, 0);
}

TEST_F(SyncFolderTest, AConflictCopyIsMergedListedAndRemoved) {
  Side a = side("a");
  put_dreams(*a.store, {R"({"id":"d1","title":"mío"})"});
  ASSERT_TRUE(a.engine->pass(*a.store, true, 1000).ok);
  // Another computer changed the same dream at once; the sync tool kept its
  // version as a conflict copy.
  Version theirs;
  theirs.item = "d1";
  // The other computer's stamp is a minute ahead of the real clock, so it is later than a's edit.
  // That is why "suyo" becomes current and "mío" is the one listed.
  theirs.stamp = {g_get_real_time() / 1000 + 60000, "otro-equipo"};
  theirs.record = R"({"id":"d1","title":"suyo"})";
  // The copy's name follows the conflict-copy pattern, so classify_name maps it back to d1.json.
  const fs::path copy = dream_file("d1").parent_path() / "d1.sync-conflict-20260512-081530-ABCDEF7.json";
  spit(copy, dream_file_text(theirs));
  PassReport report = a.engine->pass(*a.store, true, 2000);
  ASSERT_TRUE(report.ok) << report.error;
  EXPECT_EQ(report.conflicts_added, 1);
  // The pass merges the conflict copy and then removes it from the folder.
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(dreams(*a.store), R"([{"id":"d1","title":"suyo"}])");
  EXPECT_NE(slurp(dream_file("d1")).find("suyo"), std::string::npos);
  const std::string list = a.engine->conflicts_json(*a.store);
  EXPECT_NE(list.find(R"("title":"mío")"), std::string::npos) << list;
  EXPECT_NE(list.find(R"("current":{"id":"d1","title":"suyo"})"), std::string::npos) << list;

  // Keeping the other version makes it a change of this computer.
  const long long id = std::stoll(list.substr(list.find("\"id\":") + 5));
  // Keeping the listed version with a time two minutes ahead stamps "mío" after "suyo". The next
  // pass therefore writes mío to the file, and the conflict list ends up empty.
  ASSERT_TRUE(a.engine->resolve(*a.store, id, true, g_get_real_time() / 1000 + 120000).ok());
  EXPECT_EQ(dreams(*a.store), R"([{"id":"d1","title":"mío"}])");
  ASSERT_TRUE(a.engine->pass(*a.store, true, 3000).ok);
  EXPECT_NE(slurp(dream_file("d1")).find("mío"), std::string::npos);
  EXPECT_EQ(a.engine->conflicts_json(*a.store), "[]");
}

// One pass meets many malformed or path-bearing files. Each must end up in bad_files, the good
// records beside them must still be imported, and nothing may be written outside the folder.
TEST_F(SyncFolderTest, HostileFilesAreSkippedAndListedAndNeverStopTheRest) {
  Side a = side("a");
  ASSERT_TRUE(a.engine->pass(*a.store, true, 1000).ok);
  const fs::path dreams_dir = dream_file("x").parent_path();
  // Wraps a record in a well-formed file envelope stamped 5000 by device "otro". This way each
  // case breaks only the part it targets.
  const auto good = [](const std::string& id, const std::string& record) {
    return R"({"id":")" + id + R"(","updated_at":5000,"device":"otro","record":)" + record + "}";
  };
  struct Case {
    const char* file;
    std::string text;
  };
  // Each file breaks one thing: it is not JSON, the body is 5 MiB, the nesting is 200 levels, the
  // id does not match the record, the record is an array, a field has the wrong type, the time is
  // text or negative, the device is a path, the member "syms" is rejected, the bytes are invalid
  // UTF-8, base is text, or deleted_at is text.
  const std::vector<Case> cases = {
      {"n1.json", "esto no es JSON"},
      {"n2.json", good("n2", std::string("{\"id\":\"n2\",\"body\":\"") + std::string(5 * 1024 * 1024, 'a') + "\"}")},
      {"n3.json", good("n3", std::string(200, '[') + std::string(200, ']'))},
      {"n4.json", good("otro-id", R"({"id":"otro-id"})")},
      {"n5.json", good("n5", "[1,2]")},
      {"n6.json", good("n6", R"({"id":"n6","title":7})")},
      {"n7.json", R"({"id":"n7","updated_at":"ayer","device":"otro","record":{"id":"n7"}})"},
      {"n8.json", R"({"id":"n8","updated_at":-5,"device":"otro","record":{"id":"n8"}})"},
      {"n9.json", R"({"id":"n9","updated_at":5000,"device":"../../x","record":{"id":"n9"}})"},
      {"n10.json", good("n10", R"({"id":"n10","syms":[1]})")},
      {"n11.json", std::string("{\"id\":\"n11\",\"title\":\"\xff\xfe\"}")},
      {"n12.json", R"({"id":"n12","updated_at":5000,"device":"otro","record":{"id":"n12"},"base":"ayer"})"},
      {"n13.json", R"({"id":"n13","updated_at":5000,"device":"otro","deleted_at":"nunca"})"},
  };
  for (const Case& c : cases) spit(dreams_dir / c.file, c.text);
  // A link to a file outside the folder, a folder named as a record, and an
  // id that is a path.
  fs::create_symlink("/etc/hostname", dreams_dir / "n14.json");
  fs::create_directories(dreams_dir / "n15.json");
  // The file name is made by dream_file_id from a path-like id. The record must be imported with
  // its id unchanged, as "../../fuera", and no folder named fuera may appear beside the shared
  // one.
  spit(dreams_dir / (dream_file_id("../../fuera") + ".json"),
       good("../../fuera", R"({"id":"../../fuera","title":"ruta"})"));
  // A profile whose folder does not match its name, and one not a plain id.
  spit(folder_ / "profiles" / "0123456789abcdef" / "profile.json", R"({"name":"Intruso"})");
  spit(folder_ / "profiles" / "a b" / "profile.json", R"({"name":"Otro"})");
  // A library with one good entry and one bad.
  spit(folder_ / "profiles" / profile_folder_id("default") / "symbols.json",
       R"({"entries":[{"key":"agua","updated_at":5000,"device":"otro","record":{"name":"Agua"}},)"
       R"({"key":"Fuego","updated_at":5000,"device":"otro","record":{"name":"Fuego"}}]})");
  // Prototype-reaching members are taken out of a good record.
  spit(dreams_dir / "ok.json",
       good("ok", R"({"id":"ok","title":"bien","__proto__":{"x":1},"meta":{"constructor":2,"y":3}})"));

  PassReport report = a.engine->pass(*a.store, true, 6000);
  ASSERT_TRUE(report.ok) << report.error;
  std::set<std::string> listed;
  // Bad files are matched by file name only, so the nested folder paths need not be spelled out.
  for (const BadFile& f : report.bad_files) listed.insert(fs::path(f.path).filename().string());
  for (const Case& c : cases) EXPECT_TRUE(listed.count(c.file)) << c.file;
  for (const char* name : {"n14.json", "n15.json", "profile.json", "a b", "symbols.json"})
    EXPECT_TRUE(listed.count(name)) << name;
  EXPECT_EQ(dreams(*a.store), R"([{"id":"../../fuera","title":"ruta"},{"id":"ok","title":"bien","meta":{"y":3}}])");
  EXPECT_EQ(*a.store->get("dj_default_symbols").value(), R"([{"name":"Agua"}])");
  EXPECT_FALSE(a.store->get("dj_profiles").value()) << "no profile joined from a forged folder";
  EXPECT_FALSE(fs::exists(dir_ / "fuera"));
  // The bad files are left as they were.
  EXPECT_EQ(slurp(dreams_dir / "n1.json"), "esto no es JSON");
}

// An idle pass trusts a row whose time of change is the one it saw, without
// reading its text: an edit must still be found, a version from the folder
// must still meet the record it replaces, and rows whose times all moved
// (a restored copy) must not read as changed.
TEST_F(SyncFolderTest, RowsKnownByTheirTimeStillCarryEveryChange) {
  Side a = side("a"), b = side("b");
  put_dreams(*a.store, {R"({"id":"d1","title":"uno"})", R"({"id":"d2","title":"dos"})"});
  ASSERT_TRUE(a.engine->pass(*a.store, true, 1000).ok);
  // Two idle passes after the first write nothing, because every row's time of change is the one
  // already seen.
  for (long long at : {2000, 3000}) {
    PassReport idle = a.engine->pass(*a.store, true, at);
    ASSERT_TRUE(idle.ok) << idle.error;
    EXPECT_EQ(idle.files_written, 0);
  }
  const auto d1_written = fs::last_write_time(dream_file("d1"));
  // This patch puts only row "1" and leaves order unset, so d2 changes and d1 keeps its row and
  // position. The pass must rewrite d2's file and leave d1's write time as it was.
  ASSERT_TRUE(a.store->set_list("dj_default_dreams", ListPatch{{{"1", R"({"id":"d2","title":"dos, otra vez"})"}}, std::nullopt}).ok());
  PassReport edited = a.engine->pass(*a.store, true, 4000);
  ASSERT_TRUE(edited.ok) << edited.error;
  EXPECT_NE(slurp(dream_file("d2")).find("dos, otra vez"), std::string::npos);
  EXPECT_EQ(fs::last_write_time(dream_file("d1")), d1_written);

  ASSERT_TRUE(b.engine->pass(*b.store, true, 5000).ok);
  // b edits d1 after taking a's version. a's pass then treats it as a knowing replacement, so no
  // conflicts are added.
  ASSERT_TRUE(b.store->set_list("dj_default_dreams", ListPatch{{{"0", R"({"id":"d1","title":"uno, desde b"})"}}, std::nullopt}).ok());
  ASSERT_TRUE(b.engine->pass(*b.store, true, 6000).ok);
  PassReport got = a.engine->pass(*a.store, true, 7000);
  ASSERT_TRUE(got.ok) << got.error;
  EXPECT_EQ(got.conflicts_added, 0);
  EXPECT_EQ(dreams(*a.store), R"([{"id":"d1","title":"uno, desde b"},{"id":"d2","title":"dos, otra vez"}])");

  StoreResult snap = a.store->snapshot("importacion");
  ASSERT_TRUE(snap.ok()) << snap.error().text;
  ASSERT_TRUE(a.engine->pass(*a.store, true, 8000).ok);
  // The text from offset 9 up to the next quote in the snapshot result is used as the snapshot's
  // name to restore.
  ASSERT_TRUE(a.store->restore_snapshot(snap.value()->substr(9, snap.value()->find('"', 9) - 9)).ok());
  PassReport restored = a.engine->pass(*a.store, true, 9000);
  ASSERT_TRUE(restored.ok) << restored.error;
  // The restored rows hold the same records the folder already has, though their times moved, so
  // the pass writes no file and leaves the journal unchanged.
  EXPECT_EQ(restored.files_written, 0);
  EXPECT_FALSE(restored.journal_changed);
}

// A profile deleted on one computer leaves the others too, after a copy of
// their journal, unless something of it changed there after the deletion:
// then it comes back everywhere, with its dreams.
TEST_F(SyncFolderTest, AProfileDeletionTravelsAndAnEditAfterItBringsTheProfileBack) {
  Side a = side("a"), b = side("b"), c = side("c");
  // t0 is the real time in milliseconds. The pass times below are offsets from it, so they fall
  // close to the journal's own times of change.
  const long long t0 = g_get_real_time() / 1000;
  // Gives "(nada)" for a key with no value, so an absent key is told apart from an empty one.
  const auto text = [](Side& s, const char* key) {
    StoreResult r = s.store->get(key);
    return r.value() ? *r.value() : std::string("(nada)");
  };
  const auto pass = [](Side& s, long long at) {
    PassReport r = s.engine->pass(*s.store, true, at);
    EXPECT_TRUE(r.ok) << r.error;
    return r;
  };
  // Counts the snapshots whose reason is "sincronizacion" by scanning the list text for that
  // member.
  const auto sync_snapshots = [](Side& s) {
    const std::string list = *s.store->list_snapshots().value();
    size_t n = 0;
    const std::string reason = R"("reason":"sincronizacion")";
    for (size_t at = list.find(reason); at != std::string::npos; at = list.find(reason, at + 1)) ++n;
    return n;
  };
  const fs::path profile_file = folder_ / "profiles" / profile_folder_id("Viajes") / "profile.json";
  ASSERT_TRUE(a.store->set("dj_profiles", R"(["default","Viajes"])").ok());
  ASSERT_TRUE(a.store->set_list("dj_Viajes_dreams", ListPatch{{{"0", R"({"id":"v1","title":"Lisboa"})"}}, std::vector<std::string>{"0"}}).ok());
  pass(a, t0 + 1000);
  pass(b, t0 + 2000);
  pass(c, t0 + 2500);
  ASSERT_EQ(text(b, "dj_Viajes_dreams"), R"([{"id":"v1","title":"Lisboa"}])");

  // Deleted on a, as the page does it.
  ASSERT_TRUE(a.store->set("dj_profiles", R"(["default"])").ok());
  // The page deletes a profile by removing each of its kind keys. a's pass then turns profile.json
  // into a tombstone stamped with the pass time, t0+3000.
  for (const char* kind : {"dreams", "symbols", "people", "reference", "cfg"})
    ASSERT_TRUE(a.store->remove(std::string("dj_Viajes_") + kind).ok());
  pass(a, t0 + 3000);
  const std::string tomb = slurp(profile_file);
  EXPECT_NE(tomb.find("\"deleted_at\" : " + std::to_string(t0 + 3000)), std::string::npos) << tomb;
  // Three parents up from d1's file is the profiles folder. The deleted profile's dream files must
  // still hold their records.
  EXPECT_NE(slurp(dream_file("v1").parent_path().parent_path().parent_path() / profile_folder_id("Viajes") / "dreams" / "v1.json")
                .find("Lisboa"), std::string::npos) << "the dreams' files stay";

  // On b the profile is open: it stays until b leaves it.
  ASSERT_TRUE(b.store->set("dj_active_profile", "Viajes").ok());
  pass(b, t0 + 3500);
  EXPECT_EQ(text(b, "dj_profiles"), R"(["default","Viajes"])");
  ASSERT_TRUE(b.store->set("dj_active_profile", "default").ok());
  // A pass that may not change the journal only reports that it needs to. The real pass that
  // follows removes the profile and its dreams, taking one snapshot first.
  PassReport dry = b.engine->pass(*b.store, false, t0 + 4000);
  EXPECT_TRUE(dry.needs_journal);
  const size_t before = sync_snapshots(b);
  PassReport removed = pass(b, t0 + 4000);
  EXPECT_TRUE(removed.profile_list_changed);
  EXPECT_EQ(text(b, "dj_profiles"), R"(["default"])");
  EXPECT_EQ(text(b, "dj_Viajes_dreams"), "(nada)");
  EXPECT_EQ(sync_snapshots(b), before + 1) << "a copy before the dreams go";

  // On c the dream was changed after the deletion: the profile comes back.
  c.store->set_clock_offset_for_testing(5000);
  ASSERT_TRUE(c.store->set_list("dj_Viajes_dreams", ListPatch{{{"0", R"({"id":"v1","title":"Lisboa, de noche"})"}}, std::nullopt}).ok());
  pass(c, t0 + 6000);
  EXPECT_EQ(slurp(profile_file).find("deleted_at"), std::string::npos) << slurp(profile_file);
  EXPECT_EQ(text(c, "dj_profiles"), R"(["default","Viajes"])");
  for (Side* s : {&a, &b}) {
    PassReport back = pass(*s, t0 + 7000);
    EXPECT_TRUE(back.profile_list_changed);
    EXPECT_EQ(text(*s, "dj_profiles"), R"(["default","Viajes"])");
    EXPECT_EQ(text(*s, "dj_Viajes_dreams"), R"([{"id":"v1","title":"Lisboa, de noche"}])");
  }

  // The main profile is never deleted, whatever the folder says.
  spit(folder_ / "profiles" / profile_folder_id("default") / "profile.json",
       profile_file_text(ProfileInfo{"default", true, {t0 + 9000, "otro"}}));
  put_dreams(*a.store, {R"({"id":"d1"})"});
  pass(a, t0 + 10000);
  EXPECT_EQ(dreams(*a.store), R"([{"id":"d1"}])");
  EXPECT_EQ(slurp(folder_ / "profiles" / profile_folder_id("default") / "profile.json").find("deleted_at"),
            std::string::npos);
}

// A ledger kept before deletions were carried knows profiles deleted long
// ago only as gone: their deletion is not told to the folder now.
TEST_F(SyncFolderTest, AProfileDeletedBeforeDeletionsWereCarriedStaysUntold) {
  // Builds a ledger by hand with only a config table and a profiles table. It lists "default" and
  // "Viejo" as known and records the folder as already merged, while the journal has no profile
  // list.
  fs::create_directories(dir_ / "a");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "a" / "sync.sqlite3").c_str(), &db), SQLITE_OK);
    const std::string sql =
        "CREATE TABLE config (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
        "CREATE TABLE profiles (name TEXT PRIMARY KEY NOT NULL);"
        "INSERT INTO profiles VALUES ('default'), ('Viejo');"
        "INSERT INTO config VALUES ('merged', '" + folder_.string() + "'), ('folder', '" + folder_.string() + "');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  spit(folder_ / "profiles" / profile_folder_id("Viejo") / "profile.json", profile_file_text("Viejo"));
  Side a = side("a");
  PassReport report = a.engine->pass(*a.store, true, g_get_real_time() / 1000);
  ASSERT_TRUE(report.ok) << report.error;
  // The pass must leave Viejo's live profile file byte for byte as it was, and must not restore
  // Viejo into the journal.
  EXPECT_EQ(slurp(folder_ / "profiles" / profile_folder_id("Viejo") / "profile.json"), profile_file_text("Viejo"));
  EXPECT_FALSE(a.store->get("dj_profiles").value()) << "nor is it brought back";
}

// The nightly intentions belong to no profile: one object by night in the
// journal, one file of entries at the folder's top.
TEST_F(SyncFolderTest, IntentionsTravelNightByNightAndTheLaterChangeWins) {
  Side a = side("a"), b = side("b");
  const std::string key(kIntentionsKey);
  // Builds one night's member, keyed by its date. The estado value is raw JSON text, such as null
  // or "\"ok\"".
  const auto night = [](const std::string& date, const std::string& texto, const std::string& estado) {
    return "\"" + date + R"(":{"fecha":")" + date + R"(","texto":")" + texto + R"(","estado":)" + estado + "}";
  };
  const auto nights = [&](Side& s) {
    StoreResult r = s.store->get(key);
    return r.value() ? *r.value() : std::string();
  };
  // Members that are not intentions stay in the journal and never travel.
  ASSERT_TRUE(a.store->set(key, "{" + night("2026-03-30", "Vuela", "null") + R"(,"nota":5})").ok());
  ASSERT_TRUE(b.store->set(key, "{" + night("2026-03-31", "Mira tus manos", "null") + "}").ok());
  // The passes run a, then b, then a, so each side sees the other's night. b keeps its own night
  // first and a appends b's night after its own members.
  for (auto [s, at] : {std::pair{&a, 1000LL}, {&b, 2000LL}, {&a, 3000LL}}) {
    PassReport r = s->engine->pass(*s->store, true, at);
    ASSERT_TRUE(r.ok) << r.error;
  }
  EXPECT_EQ(nights(a), "{" + night("2026-03-30", "Vuela", "null") + R"(,"nota":5,)" +
                           night("2026-03-31", "Mira tus manos", "null") + "}");
  EXPECT_EQ(nights(b), "{" + night("2026-03-31", "Mira tus manos", "null") + "," +
                           night("2026-03-30", "Vuela", "null") + "}");
  const std::string file = slurp(folder_ / std::string(kIntentionsFile));
  EXPECT_NE(file.find(R"("key" : "2026-03-30")"), std::string::npos) << file;
  EXPECT_EQ(file.find("nota"), std::string::npos) << file;

  // Both mark the same night; the later mark wins on both, and the other
  // is kept among the conflicts.
  ASSERT_TRUE(a.store->set(key, "{" + night("2026-03-31", "Mira tus manos", "\"ok\"") + "}").ok());
  ASSERT_TRUE(a.engine->pass(*a.store, true, 4000).ok);
  ASSERT_TRUE(b.store->set(key, "{" + night("2026-03-30", "Vuela", "null") + "," +
                                    night("2026-03-31", "Mira tus manos", "\"fail\"") + "}").ok());
  PassReport merged = b.engine->pass(*b.store, true, 5000);
  ASSERT_TRUE(merged.ok) << merged.error;
  EXPECT_TRUE(merged.shared_changed) << "a's deletion of the 30th reached b";
  EXPECT_TRUE(merged.profiles_changed.empty());
  EXPECT_EQ(merged.conflicts_added, 1);
  EXPECT_EQ(nights(b), "{" + night("2026-03-31", "Mira tus manos", "\"fail\"") + "}");
  PassReport back = a.engine->pass(*a.store, true, 6000);
  ASSERT_TRUE(back.ok) << back.error;
  // The report's JSON names this flag sharedChanged.
  EXPECT_NE(back.json().find(R"("sharedChanged":true)"), std::string::npos) << back.json();
  EXPECT_EQ(nights(a), "{" + night("2026-03-31", "Mira tus manos", "\"fail\"") + "}");
  const std::string list = b.engine->conflicts_json(*b.store);
  // An intention's conflict belongs to no profile, so its profile is empty, its item is the date,
  // and its title is built from that date.
  EXPECT_NE(list.find(R"("profile":"","kind":"intentions","item":"2026-03-31","title":"Intención de la noche del 2026-03-31")"),
            std::string::npos) << list;
  EXPECT_NE(list.find(R"("estado":"ok")"), std::string::npos) << list;

  // Entries that are not intentions are skipped and counted.
  spit(folder_ / std::string(kIntentionsFile),
       R"({"kind":"intentions","entries":[)"
       R"({"key":"2026-04-01","updated_at":9000,"device":"otro","record":{"fecha":"2026-04-01","texto":"Bien","estado":null}},)"
       R"({"key":"constructor","updated_at":9000,"device":"otro","record":{"fecha":"constructor","texto":"x"}},)"
       R"({"key":"2026-04-02","updated_at":9000,"device":"otro","record":{"fecha":"2026-04-03","texto":"x"}},)"
       R"({"key":"2026-04-04","updated_at":9000,"device":"otro","record":{"fecha":"2026-04-04","texto":"x","estado":"quizás"}},)"
       R"({"key":"2026-04-05","updated_at":9000,"device":"otro","record":{"fecha":"2026-04-05"}}]})");
  PassReport hostile = a.engine->pass(*a.store, true, 10000);
  ASSERT_TRUE(hostile.ok) << hostile.error;
  ASSERT_EQ(hostile.bad_files.size(), 1u);
  EXPECT_EQ(hostile.bad_files[0].why, "4 entradas no son válidas y se saltaron");
  EXPECT_NE(nights(a).find(R"("2026-04-01":{"fecha":"2026-04-01","texto":"Bien","estado":null})"), std::string::npos)
      << nights(a);
  EXPECT_EQ(nights(a).find("quizás"), std::string::npos) << nights(a);
}

// A marker claiming format version 99 stops the pass with an error, before anything is written to
// the folder, not even the profiles folder.
TEST_F(SyncFolderTest, AFolderOfANewerFormatIsRefusedWhole) {
  Side a = side("a");
  put_dreams(*a.store, {R"({"id":"d1"})"});
  spit(folder_ / "velune-sync.json", R"({"format":"velune-sync","version":99})");
  PassReport report = a.engine->pass(*a.store, true, 1000);
  EXPECT_FALSE(report.ok);
  EXPECT_NE(report.error.find("formato más reciente"), std::string::npos) << report.error;
  EXPECT_FALSE(fs::exists(folder_ / "profiles"));
}

// b's first merge with a folder that already holds a's dream first snapshots b's journal, with its
// one dream. Only then does it add d1 after b's own d2.
TEST_F(SyncFolderTest, TheFirstMergeWithANewFolderTakesASnapshotFirst) {
  Side a = side("a"), b = side("b");
  put_dreams(*a.store, {R"({"id":"d1"})"});
  ASSERT_TRUE(a.engine->pass(*a.store, true, 1000).ok);
  put_dreams(*b.store, {R"({"id":"d2"})"});
  // A pass that may not change the journal stops before writing anything.
  PassReport dry = b.engine->pass(*b.store, false, 2000);
  EXPECT_TRUE(dry.needs_journal);
  EXPECT_FALSE(fs::exists(dream_file("d2")));
  PassReport report = b.engine->pass(*b.store, true, 2000);
  ASSERT_TRUE(report.ok) << report.error;
  EXPECT_EQ(dreams(*b.store), R"([{"id":"d2"},{"id":"d1"}])");
  const std::string snapshots = *b.store->list_snapshots().value();
  EXPECT_NE(snapshots.find("\"reason\":\"sincronizacion\""), std::string::npos) << snapshots;
  EXPECT_NE(snapshots.find("\"dreams\":1"), std::string::npos) << snapshots;
}

}  // namespace
