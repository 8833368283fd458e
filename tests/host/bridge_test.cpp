/*
 * Tests the host bridge pieces that stand between the page and the desktop. It checks the filter
 * on addresses handed to the desktop, the file and folder grants that `GrantedPaths` records, file
 * naming for downloads, and the `DownloadLedger` that pairs a page's question with a download's
 * end. It also checks the atomic file and folder writers, with their error texts, and that
 * `JournalStore::set_many` stores all of its pairs or none. `FileWriterTest` gives each test a
 * temporary folder and a byte-exact reader, and `FolderWriterTest` adds a listing of names.
 * `LockedFolder` makes a folder refuse new files so that the writers' failure paths run; the tests
 * unlock it before checking the old content.
 */
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "bridge/downloads.h"
#include "bridge/file_writer.h"
#include "bridge/folder_writer.h"
#include "bridge/permissions.h"
#include "store/journal_store.h"
#include "shell/navigation_policy.h"
#include "temp_dir_test.h"

namespace velune::bridge {
namespace {

// The cases show the rules the filter keeps. The scheme matches in any case, and a web address
// needs a host. A mail or phone address needs something after the colon. Query keys are limited to
// subject, body, cc and bcc, and a percent-escaped key or an empty pair is refused. Spaces, a
// non-numeric port, a broken bracket or a line end anywhere refuse the address. The final case
// shows that letters outside ASCII, written plainly, still pass.
TEST(OpenableAddress, OnlyWebMailAndPhoneAddressesGoToTheDesktop) {
  const struct {
    const char* address;
    bool allowed;
  } cases[] = {
      {"https://example.org/", true},
      {"http://example.org/a?b#c", true},
      {"HTTPS://Example.org", true},
      {"https://user@example.org:8443/x", true},
      {"mailto:escuela@example.org", true},
      {"tel:+34600000000", true},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"https:example.org", false},
      {"mailto:", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<b>x</b>", false},
      {"velune://localhost/index.html", false},
      {"smb://server/share", false},
      {"ftp://example.org/", false},
      {"https://example.org/a b", false},
      {"https://example.org:abc/", false},
      {"http://[bad/", false},
      {"https://example.org/\n", false},
      {"example.org", false},
      {"", false},
      // A mail address: a subject, a body and copies, and nothing a mail
      // program could take for a file to attach.
      {"mailto:escuela@example.org?subject=Hola&body=Un%20sue%C3%B1o", true},
      {"mailto:a@example.org?CC=b@example.org&bcc=c@example.org", true},
      {"mailto:a@example.org?attach=/etc/passwd", false},
      {"mailto:a@example.org?subject=x&attachment=file:///etc/passwd", false},
      {"mailto:a@example.org?subject=x&%61ttach=/etc/passwd", false},
      {"mailto:a@example.org?to=b@example.org", false},
      {"mailto:a@example.org?subject=x&&body=y", false},
      // Characters that make the address read as another one.
      {"https://example.org/\xE2\x80\xAEgpj.exe", false},
      {"https://example.org/%E2%80%AEgpj.exe", false},
      {"https://\xE2\x81\xA6" "example.org\xE2\x81\xA9/", false},
      {"mailto:a\xE2\x80\x8F@example.org", false},
      {"tel:+34\xD8\x9C" "600000000", false},
      {"https://example.org/\xC3\xB1" "and\xC3\xBA", true},
  };
  // Streaming the address into the expectation names the failing case, since the table is checked
  // in one loop.
  for (const auto& c : cases) EXPECT_EQ(is_openable_address(c.address), c.allowed) << c.address;
}

// Only the exact string that was granted passes. No normalisation is done, so "./" and "../"
// spellings of the same file, a relative form, a sibling with an added suffix and the empty string
// are all refused.
TEST(GrantedPaths, OnlyAPathTheDialogReturnedMayBeWritten) {
  GrantedPaths granted;
  EXPECT_FALSE(granted.allows("/home/ana/copia.json"));
  granted.grant("/home/ana/copia.json");
  EXPECT_TRUE(granted.allows("/home/ana/copia.json"));
  for (const char* other : {"/home/ana/.bashrc", "/home/ana/copia.json.bak", "/home/ana/./copia.json",
                            "/home/ana/../ana/copia.json", "home/ana/copia.json", ""})
    EXPECT_FALSE(granted.allows(other)) << other;
}

// File grants and folder grants are kept apart, so neither kind answers for the other. A folder
// grant also does not reach its parent, its subfolders or the same path with a trailing slash.
TEST(GrantedPaths, OnlyAFolderTheChooserReturnedMayBeWrittenInto) {
  GrantedPaths granted;
  granted.grant("/home/ana/copia.json");
  granted.grant_folder("/home/ana/Documentos");
  EXPECT_TRUE(granted.allows_folder("/home/ana/Documentos"));
  // A chosen file is not a folder to write into, nor the reverse.
  EXPECT_FALSE(granted.allows_folder("/home/ana/copia.json"));
  EXPECT_FALSE(granted.allows("/home/ana/Documentos"));
  for (const char* other : {"/home/ana", "/home/ana/Documentos/", "/home/ana/Documentos/sub",
                            "/home/ana/./Documentos", "home/ana/Documentos", ""})
    EXPECT_FALSE(granted.allows_folder(other)) << other;
}

// The cases show the rules. A leading dot becomes '_', and each '/', '\\', line end or tab becomes
// '_'. Later dots and letters outside ASCII stay. An empty proposal falls back to "copia.json".
// Traced example: "../x" gives '.'→'_', then '.' kept, then '/'→'_', then 'x', so the result is
// "_._x".
TEST(SafeFileName, AProposedNameIsNeverAPath) {
  const struct {
    const char* proposed;
    const char* expected;
  } cases[] = {
      {"daruru-2024-05-01.json", "daruru-2024-05-01.json"},
      {"Viajes de verano-2024-05-01.json", "Viajes de verano-2024-05-01.json"},
      {"../x-2024-05-01.json", "_._x-2024-05-01.json"},
      {"a/b-2024-05-01.json", "a_b-2024-05-01.json"},
      {"a\\b.json", "a_b.json"},
      {"línea\nnueva\t.json", "línea_nueva_.json"},
      {".bashrc", "_bashrc"},
      {"..", "_."},
      {"", "copia.json"},
  };
  // Each mismatch reports the proposed name that produced it.
  for (const auto& c : cases) EXPECT_EQ(safe_file_name(c.proposed), c.expected) << c.proposed;
}

// Only a blob address whose origin is exactly the app's own scheme and host, and which is followed
// by a non-empty identifier after the slash, counts. A longer host, a missing or empty identifier,
// another origin or a plain non-blob address is refused.
TEST(AppBlobAddress, OnlyThePagesOwnBlobsAreDownloads) {
  EXPECT_TRUE(is_app_blob_address("blob:velune://localhost/0b6f8a2e-1c1d-4c4e-9a43-5b1f7a9d2c11"));
  for (const char* other : {"blob:https://example.org/0b6f", "blob:velune://localhost.evil/x",
                            "blob:velune://localhost", "blob:velune://localhost/", "blob:null/x",
                            "velune://localhost/x", "https://example.org/"})
    EXPECT_FALSE(is_app_blob_address(other)) << other;
}

// The existence test is passed in as a lambda over a fixed set, so no disk is touched. Because the
// bare name and " (2)" are taken, the number " (3)" goes before the extension. The proposal is
// cleaned first: in "../../x.json" only the first dot becomes '_' and both slashes become '_',
// which gives "_._.._x.json".
TEST(UniqueDownloadPath, NeverNamesAnExistingFile) {
  const std::set<std::string> existing = {"/d/daruru-2024-05-01.json",
                                          "/d/daruru-2024-05-01 (2).json"};
  // The set stands in for the folder's current contents; only membership is asked.
  auto exists = [&](const std::string& p) { return existing.count(p) > 0; };
  EXPECT_EQ(unique_download_path("/d", "daruru-2024-05-01.json", exists),
            "/d/daruru-2024-05-01 (3).json");
  EXPECT_EQ(unique_download_path("/d", "Viajes-2024-05-01.json", exists),
            "/d/Viajes-2024-05-01.json");
  EXPECT_EQ(unique_download_path("/d", "../../x.json", exists), "/d/_._.._x.json");
}

// The page's question and the download's end meet in either order, each
// answered once, and unclaimed ends do not pile up.
TEST(DownloadLedger, AnswersEachQuestionOnceWhicheverComesFirst) {
  // The ledger is keyed by the blob address, and each outcome carries the saved path and an
  // optional error text.
  DownloadLedger ledger;
  std::vector<std::string> heard;
  // Builds a callback that records who was answered with which path, adding " ! " and the error
  // when one is set. The callback captures `heard` by reference, so it is only valid inside this
  // test.
  auto note = [&](const char* who) {
    return [&heard, who](const DownloadOutcome& o) {
      heard.push_back(std::string(who) + " " + o.path + (o.error ? " ! " + *o.error : ""));
    };
  };
  // Two questions before the end are both held and are both answered by that single end.
  ledger.wait_for("blob:a", note("first"));
  ledger.wait_for("blob:a", note("second"));
  ledger.ended("blob:a", {"/d/a (2).json", std::nullopt});
  // An end that arrives before any question is kept until someone asks for it, error included.
  ledger.ended("blob:b", {"/d/b.json", "disco lleno"});
  ledger.wait_for("blob:b", note("late"));
  ledger.wait_for("blob:b", note("again"));  // already claimed: waits for another end
  EXPECT_EQ(heard, (std::vector<std::string>{"first /d/a (2).json", "second /d/a (2).json",
                                             "late /d/b.json ! disco lleno"}));

  // Records one more unclaimed end than the ledger keeps. The oldest ("blob:n0") is dropped, so
  // asking for it hears nothing, while the newest is still answered at once.
  for (size_t i = 0; i <= DownloadLedger::kKeptUnasked; ++i)
    ledger.ended("blob:n" + std::to_string(i), {"/d/n.json", std::nullopt});
  heard.clear();
  ledger.wait_for("blob:n0", note("oldest"));
  ledger.wait_for("blob:n" + std::to_string(DownloadLedger::kKeptUnasked), note("newest"));
  EXPECT_EQ(heard, (std::vector<std::string>{"newest /d/n.json"}));
}

// Fixture for the writers. `file` names an entry inside the test's temporary folder, and `read`
// returns a file's bytes unchanged.
class FileWriterTest : public TempDirTest {
 protected:
  std::string file(const char* name) const { return (dir_ / name).string(); }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// A long first write followed by a short one proves that the old content is cut, not overlaid. The
// empty write shows that zero bytes give an empty file. The folder count of one shows that no side
// file survives a write.
TEST_F(FileWriterTest, WritesExactBytesAndReplacesTheWholeOldContent) {
  const std::string path = file("copia.json");
  ASSERT_EQ(write_text_atomically(path, "{\n  \"version\": 7\n}\n" + std::string(4096, 'x')), std::nullopt);
  ASSERT_EQ(write_text_atomically(path, "{\"ñ\":1}"), std::nullopt);
  EXPECT_EQ(read(path), "{\"ñ\":1}");  // no byte-order mark, no added line end, nothing left over
  ASSERT_EQ(write_text_atomically(path, ""), std::nullopt);
  EXPECT_EQ(read(path), "");
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

// The mode is changed between the two writes. The replacing write must carry over the existing
// file's permission bits rather than create the file anew with default ones.
TEST_F(FileWriterTest, AReplacedFileKeepsItsPermissions) {
  const std::string path = file("copia.json");
  ASSERT_EQ(write_text_atomically(path, "uno"), std::nullopt);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(write_text_atomically(path, "dos"), std::nullopt);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A folder no one can create a file in, root included: an immutable folder
// where the file system allows it, else a read-only bind mount of it, else
// permission bits (which stop anyone but root). Gives the reason the system
// states for the refusal.
class LockedFolder {
 public:
  // Creates the folder. The destructor unlocks it, so a failing assertion does not leave a folder
  // that the fixture's cleanup cannot remove.
  explicit LockedFolder(const std::filesystem::path& path) : path_(path) {
    std::filesystem::create_directory(path_);
  }
  ~LockedFolder() { unlock(); }

  // Returns the system's text for the errno that a write into the folder is expected to hit.
  // Without root, owner read and execute alone give EACCES. As root it tries the immutable flag
  // (EPERM), then a bind mount of the folder onto itself remounted read-only (EROFS). If neither
  // works, the test fails and the reason is empty.
  std::string lock() {
    if (geteuid() != 0) {
      std::filesystem::permissions(path_, std::filesystem::perms::owner_read |
                                              std::filesystem::perms::owner_exec);
      return g_strerror(EACCES);
    }
    // O_DIRECTORY makes the open fail unless the path is a folder, and the flag ioctls need a
    // descriptor.
    const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    // The current flags are read first so that only the immutable bit is added and the others stay
    // as they were.
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      immutable_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) close(fd);
    if (immutable_) return g_strerror(EPERM);
    // The read-only remount only applies to an existing bind mount, so the `&&` skips it when the
    // first mount fails.
    mounted_ = mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
               mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    if (mounted_) return g_strerror(EROFS);
    ADD_FAILURE() << "running as root, " << path_
                  << " could be made neither immutable (chattr +i) nor a read-only bind mount";
    return {};
  }

  // Undoes only what `lock` recorded, then gives the owner full rights so the folder can be
  // written and removed again. A second call, as the destructor makes after an explicit unlock,
  // finds both flags false and only sets the permissions again.
  void unlock() {
    if (immutable_) {
      const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      int flags = 0;
      if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) close(fd);
      immutable_ = false;
    }
    // MNT_DETACH unmounts even if something still has the mount in use.
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    mounted_ = false;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
  }

 private:
  std::filesystem::path path_;
  // Set by `lock` when the immutable flag took, so that `unlock` clears it.
  bool immutable_ = false;
  // Set by `lock` when both mounts succeeded, so that `unlock` unmounts.
  bool mounted_ = false;
};

// Three failures share one message form: the Spanish prefix, the path in «», and the system's
// reason. The cases are a missing parent folder (ENOENT), a path that is itself a folder (EISDIR),
// and a folder that refuses new files, whose reason comes from `lock`.
TEST_F(FileWriterTest, FailuresNameThePathAndTheSystemsReasonAndKeepTheOldFile) {
  const std::string missing = file("no-existe/copia.json");
  std::optional<Error> error = write_text_atomically(missing, "x");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, ErrorCode::WriteFailed);
  EXPECT_EQ(error->text, "No se pudo guardar el archivo «" + missing + "»: " + g_strerror(ENOENT));

  error = write_text_atomically(dir_.string(), "x");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, ErrorCode::WriteFailed);
  EXPECT_EQ(error->text,
            "No se pudo guardar el archivo «" + dir_.string() + "»: " + g_strerror(EISDIR));

  LockedFolder locked(dir_ / "cerrada");
  const std::string inside = (dir_ / "cerrada" / "copia.json").string();
  { std::ofstream(inside) << "antigua"; }
  const std::string reason = locked.lock();
  error = write_text_atomically(inside, "nueva");
  // Unlocks straight after the write, so the checks below run on an ordinary folder whatever the
  // outcome.
  locked.unlock();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, ErrorCode::WriteFailed);
  EXPECT_EQ(error->text, "No se pudo guardar el archivo «" + inside + "»: " + reason);
  // The failed write must leave the earlier content in place.
  EXPECT_EQ(read(inside), "antigua");
}

// Adds a listing of the entry names in a folder, as a set so that order does not matter.
class FolderWriterTest : public FileWriterTest {
 protected:
  std::set<std::string> entries(const std::filesystem::path& folder) const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename());
    return names;
  }
};

// The export creates a new folder under the parent and fills it with the given files, including an
// empty one. It returns the folder's full path.
TEST_F(FolderWriterTest, WritesEveryFileUnderTheNameAndNeverReplacesAFolder) {
  const std::vector<FolderFile> files = {{"README.md", "# Léeme\n"},
                                         {"2024-03-02-bosque.md", "---\nid: \"a\"\n---\n"},
                                         {"vacio.md", ""}};
  FolderWritten first = write_folder_atomically(dir_.string(), "Velune-Principal-2024-03-05", files);
  ASSERT_FALSE(first.error) << first.error->text;
  EXPECT_EQ(first.path, file("Velune-Principal-2024-03-05"));
  EXPECT_EQ(entries(first.path), (std::set<std::string>{"README.md", "2024-03-02-bosque.md", "vacio.md"}));
  EXPECT_EQ(read(first.path + "/README.md"), "# Léeme\n");
  EXPECT_EQ(read(first.path + "/2024-03-02-bosque.md"), "---\nid: \"a\"\n---\n");
  EXPECT_EQ(read(first.path + "/vacio.md"), "");

  // The same name again, and an empty folder of the next name: both stay as
  // they were and the export takes the first free name.
  std::filesystem::create_directory(dir_ / "Velune-Principal-2024-03-05 (2)");
  FolderWritten second =
      write_folder_atomically(dir_.string(), "Velune-Principal-2024-03-05", {{"README.md", "otra"}});
  ASSERT_FALSE(second.error) << second.error->text;
  EXPECT_EQ(second.path, file("Velune-Principal-2024-03-05 (3)"));
  EXPECT_EQ(read(first.path + "/README.md"), "# Léeme\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "Velune-Principal-2024-03-05 (2)"));
  EXPECT_EQ(read(second.path + "/README.md"), "otra");
  // No temporary folder is left behind.
  EXPECT_EQ(entries(dir_), (std::set<std::string>{"Velune-Principal-2024-03-05",
                                                  "Velune-Principal-2024-03-05 (2)",
                                                  "Velune-Principal-2024-03-05 (3)"}));
}

// All of these are refused with BadRequest and an empty path before anything is created. The
// folder name must be bare, not hidden and not empty, and the parent must be absolute. Each file
// name must be bare and not empty, and no two may repeat.
TEST_F(FolderWriterTest, NamesThatAreNotBareDistinctFileNamesAreRefusedBeforeWriting) {
  const struct {
    std::string parent, name;
    std::vector<FolderFile> files;
  } cases[] = {
      {dir_.string(), "../fuera", {}},
      {dir_.string(), ".oculta", {}},
      {dir_.string(), "", {}},
      {"relativa", "Velune", {}},
      {dir_.string(), "Velune", {{"../../.bashrc", "x"}}},
      {dir_.string(), "Velune", {{"sub/a.md", "x"}}},
      {dir_.string(), "Velune", {{"..", "x"}}},
      {dir_.string(), "Velune", {{"", "x"}}},
      {dir_.string(), "Velune", {{"a.md", "x"}, {"a.md", "y"}}},
  };
  for (const auto& c : cases) {
    FolderWritten written = write_folder_atomically(c.parent, c.name, c.files);
    ASSERT_TRUE(written.error) << c.name;
    EXPECT_EQ(written.error->code, ErrorCode::BadRequest) << c.name;
    EXPECT_EQ(written.path, "");
  }
  // The parent stays empty, which shows that the checks ran before any write.
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

// A missing parent gives WriteFailed with the parent path and ENOENT in the message.
TEST_F(FolderWriterTest, AFailedExportLeavesNothingAndSaysWhy) {
  const std::string missing = file("no-existe");
  FolderWritten written = write_folder_atomically(missing, "Velune", {{"README.md", "x"}});
  ASSERT_TRUE(written.error);
  EXPECT_EQ(written.error->code, ErrorCode::WriteFailed);
  EXPECT_EQ(written.error->text, "No se pudo escribir «" + missing + "»: " + g_strerror(ENOENT));

  // A file name too long for the file system fails halfway through: the
  // files already written go with the temporary folder.
  const std::string too_long(300, 'x');
  written = write_folder_atomically(dir_.string(), "Velune",
                                    {{"README.md", "x"}, {"a.md", "y"}, {too_long + ".md", "z"}});
  ASSERT_TRUE(written.error);
  EXPECT_EQ(written.error->code, ErrorCode::WriteFailed);
  EXPECT_NE(written.error->text.find(g_strerror(ENAMETOOLONG)), std::string::npos) << written.error->text;
  EXPECT_TRUE(std::filesystem::is_empty(dir_));

  // A parent that refuses new files gives the reason from `lock` and stays empty.
  LockedFolder locked(dir_ / "cerrada");
  const std::string reason = locked.lock();
  written = write_folder_atomically((dir_ / "cerrada").string(), "Velune", {{"README.md", "x"}});
  locked.unlock();
  ASSERT_TRUE(written.error);
  EXPECT_EQ(written.error->text, "No se pudo escribir «" + (dir_ / "cerrada").string() + "»: " + reason);
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "cerrada"));
}

// A fixture with only the temporary folder, where `db_path` places the store.
class SetManyTest : public TempDirTest {};

// A successful `set_many` makes every pair readable, and it also overwrites a key that `set`
// stored before.
TEST_F(SetManyTest, AllPairsAreStoredOrNone) {
  JournalStore store(db_path());
  ASSERT_TRUE(store.set("dj_default_dreams", "[\"antes\"]").ok());
  ASSERT_TRUE(store.set_many({{"dj_default_dreams", "[1]"}, {"dj_default_cfg", "{}"}}).ok());
  EXPECT_EQ(store.get("dj_default_dreams").value(), "[1]");
  EXPECT_EQ(store.get("dj_default_cfg").value(), "{}");

  // The disk fills up during the second write: the first is undone too.
  const long long pages = std::stoll(*store.pragma_for_testing("page_count"));
  ASSERT_TRUE(store.limit_pages_for_testing(pages + 2));
  StoreResult result = store.set_many({{"dj_default_symbols", "[2]"},
                                       {"dj_default_dreams", std::string(512 * 1024, 'z')},
                                       {"dj_default_people", "[3]"}});
  ASSERT_FALSE(result.ok());
  EXPECT_FALSE(store.get("dj_default_symbols").value().has_value());
  EXPECT_FALSE(store.get("dj_default_people").value().has_value());
  EXPECT_EQ(store.get("dj_default_dreams").value(), "[1]");
  // The store still accepts writes after the failed batch.
  EXPECT_TRUE(store.set("dj_default_people", "[]").ok());
}

}  // namespace
}  // namespace velune::bridge
