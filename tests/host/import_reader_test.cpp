/*
 * Tests `read_for_import`, which turns the paths a person chose into `ImportSource` lists for the
 * page. A source is a folder, a ZIP archive recognised by its content, or a single file. Each
 * `ImportFile` in it holds text, marks an attachment with its size, or names a problem.
 * `ImportLimits` caps text size, total text and entry count; going over any cap refuses the whole
 * choice with one error that names the file. `import_read_json` serialises the result as the
 * single document the page receives. `write_zip` and `write_file` build the inputs, and `summary`
 * flattens a source into name and outcome pairs for comparison.
 */
#include <archive.h>
#include <archive_entry.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bridge/import_reader.h"
#include "temp_dir_test.h"

namespace velune::bridge {
namespace {

namespace fs = std::filesystem;

// One archive entry. With `folder` set it is written as a directory entry, and its data is
// expected to be empty.
struct Entry {
  std::string name;
  std::string data;
  bool folder = false;
};

// Writes a ZIP archive of `entries`, deflated, with the names exactly as
// given (libarchive's writer does not clean them).
void write_zip(const fs::path& path, const std::vector<Entry>& entries) {
  // The ASSERTs inside this void helper only leave the helper. A failed header or data write
  // therefore shows as a test failure, while the caller goes on.
  struct archive* a = archive_write_new();
  ASSERT_EQ(archive_write_set_format_zip(a), ARCHIVE_OK);
  // Forces deflate, so the zero-filled entries in the limit tests are stored small and only grow
  // when unpacked.
  archive_write_set_options(a, "zip:compression=deflate");
  ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
  for (const Entry& e : entries) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_filetype(entry, e.folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, la_int64_t(e.data.size()));
    // A fixed time of 1700000000 s, which the reader reports in milliseconds as 1700000000000.
    archive_entry_set_mtime(entry, 1700000000, 0);
    ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << archive_error_string(a);
    // Data is written only for a non-empty entry.
    if (!e.data.empty()) {
      ASSERT_EQ(archive_write_data(a, e.data.data(), e.data.size()), la_ssize_t(e.data.size()));
    }
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
}

// Creates any missing parent folders first, so nested paths can be written in one call.
void write_file(const fs::path& path, const std::string& data) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

// name -> what the reader made of it: the text, "attachment <size>" or
// "problem <why>".
std::vector<std::pair<std::string, std::string>> summary(const ImportSource& source) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const ImportFile& f : source.files) {
    // Text wins over attachment, and attachment over problem. Text is printed as it is, so an
    // empty text file shows as an empty string.
    std::string what = f.text ? *f.text
                       : f.attachment ? "attachment " + std::to_string(f.size)
                                      : "problem " + f.problem;
    out.emplace_back(f.name, what);
  }
  return out;
}

using Summary = std::vector<std::pair<std::string, std::string>>;

class ImportReaderTest : public TempDirTest {};

// The expected list is sorted by relative path. A hidden folder and ".DS_Store" are left out,
// while ".dreamdir" is kept as empty text. Neither the link to a file outside the folder nor the
// link back to the parent shows up. A byte-order mark is removed from the start of a text. Invalid
// UTF-8 becomes a problem entry, and a photo becomes an attachment with its byte count.
TEST_F(ImportReaderTest, AFolderGivesItsTextsAndCountsTheRestWithoutFollowingLinksOrHiddenFolders) {
  const fs::path root = dir_ / "Diario";
  write_file(root / ".dreamdir", "");
  write_file(root / "00001.dre", "Id:\t1\n\nSoñé\n");
  write_file(root / "notas" / "2024-03-02.md", "\xEF\xBB\xBF# Noche\n");
  write_file(root / "fotos" / "a.jpg", std::string(1234, 'x'));
  write_file(root / ".ajustes" / "x.json", "{}");
  write_file(root / ".DS_Store", "x");
  write_file(root / "roto.txt", "bien \xFF mal");
  write_file(dir_ / "fuera.md", "secreto");
  fs::create_symlink(dir_ / "fuera.md", root / "enlace.md");
  fs::create_directory_symlink(dir_, root / "bucle");

  const ImportRead read = read_for_import({root.string()});
  ASSERT_FALSE(read.error) << read.error->text;
  ASSERT_EQ(read.sources.size(), 1u);
  EXPECT_EQ(read.sources[0].name, "Diario");
  EXPECT_EQ(read.sources[0].kind, "folder");
  EXPECT_EQ(summary(read.sources[0]), (Summary{
      {".dreamdir", ""},
      {"00001.dre", "Id:\t1\n\nSoñé\n"},
      {"fotos/a.jpg", "attachment 1234"},
      {"notas/2024-03-02.md", "# Noche\n"},
      {"roto.txt", "problem no es texto UTF-8 válido"},
  }));
  // `files[1]` is "00001.dre", which must carry the real modification time.
  EXPECT_GT(read.sources[0].files[1].modified_ms, 0);
}

// The archive is named ".bin" but is still read as a ZIP. Its folder entry and the "__MACOSX"
// entries are left out. A single file becomes a source of kind "file" that holds only itself,
// named without its folder.
TEST_F(ImportReaderTest, AZipIsKnownByItsContentAndGivesItsEntries) {
  write_zip(dir_ / "export.bin", {
      {"Diario/", "", true},
      {"Diario/Journal.json", "{\"entries\":[]}"},
      {"Diario/photos/abc.jpeg", std::string(5000, 'p')},
      {"__MACOSX/Diario/._Journal.json", "basura"},
  });
  write_file(dir_ / "suelto.json", "{\"a\":1}");
  const ImportRead read = read_for_import({(dir_ / "export.bin").string(), (dir_ / "suelto.json").string()});
  ASSERT_FALSE(read.error) << read.error->text;
  ASSERT_EQ(read.sources.size(), 2u);
  EXPECT_EQ(read.sources[0].kind, "zip");
  EXPECT_EQ(summary(read.sources[0]), (Summary{
      {"Diario/Journal.json", "{\"entries\":[]}"},
      {"Diario/photos/abc.jpeg", "attachment 5000"},
  }));
  EXPECT_EQ(read.sources[0].files[0].modified_ms, 1700000000000);
  EXPECT_EQ(read.sources[1].kind, "file");
  EXPECT_EQ(summary(read.sources[1]), (Summary{{"suelto.json", "{\"a\":1}"}}));
}

TEST_F(ImportReaderTest, HostileChoicesAreRefusedWholeWithAReasonNamingTheFile) {
  // Small limits keep the inputs small: 1 MiB per text, 2 MiB of text in all, and 50 entries.
  ImportLimits small;
  small.max_text = 1u << 20;
  small.max_total = 2u << 20;
  small.max_entries = 50;
  // Each 900 KiB text is under the 1 MiB limit, but three of them make 2700 KiB, which is over the
  // 2048 KiB total.
  const std::string zeros(900u << 10, '\0');
  const struct {
    const char* what;
    std::function<std::vector<std::string>()> make;
    const char* reason;
  } cases[] = {
      {"an entry that climbs out of the archive",
       [&] { write_zip(dir_ / "a.zip", {{"bien.md", "x"}, {"../../fuera.md", "x"}}); return std::vector<std::string>{(dir_ / "a.zip").string()}; },
       "«a.zip» contiene un archivo con un nombre que sale de su carpeta («../../fuera.md»); Velune no lo importa."},
      {"a climb hidden inside a name",
       [&] { write_zip(dir_ / "b.zip", {{"a/../../x.md", "x"}}); return std::vector<std::string>{(dir_ / "b.zip").string()}; },
       "«b.zip» contiene un archivo con un nombre que sale de su carpeta («a/../../x.md»); Velune no lo importa."},
      {"an absolute name",
       [&] { write_zip(dir_ / "c.zip", {{"/etc/x.md", "x"}}); return std::vector<std::string>{(dir_ / "c.zip").string()}; },
       "«c.zip» contiene un archivo con un nombre que sale de su carpeta («/etc/x.md»); Velune no lo importa."},
      // The archive reader gives the names with "/" between parts.
      {"a Windows climb",
       [&] { write_zip(dir_ / "d.zip", {{"a\\..\\..\\x.md", "x"}}); return std::vector<std::string>{(dir_ / "d.zip").string()}; },
       "«d.zip» contiene un archivo con un nombre que sale de su carpeta («a/../../x.md»); Velune no lo importa."},
      {"texts that unpack beyond the total (a small archive of zeros)",
       [&] { write_zip(dir_ / "bomba.zip", {{"1.json", zeros}, {"2.json", zeros}, {"3.json", zeros}}); return std::vector<std::string>{(dir_ / "bomba.zip").string()}; },
       "«bomba.zip» tiene más de 2 MB de texto una vez descomprimido; Velune no lo importa, porque algo así puede llenar la memoria del equipo."},
      {"one text beyond its limit inside an archive",
       [&] { write_zip(dir_ / "e.zip", {{"grande.md", std::string((1u << 20) + 1, 'a')}}); return std::vector<std::string>{(dir_ / "e.zip").string()}; },
       "«grande.md» ocupa más de 1 MB; es demasiado grande para ser un diario que Velune pueda importar."},
      {"too many entries",
       [&] {
         std::vector<Entry> many;
         // Fifty-one entries, one over the limit. Attachments count towards it too.
         for (int i = 0; i < 51; ++i) many.push_back({std::to_string(i) + ".png", "x"});
         write_zip(dir_ / "f.zip", many);
         return std::vector<std::string>{(dir_ / "f.zip").string()};
       },
       "«f.zip» tiene más de 50 archivos; Velune no lo importa, porque algo así puede bloquear el equipo. Elige solo la parte de tu diario que quieras traer."},
      {"a file beyond the limit, refused before it is read",
       [&] {
         write_file(dir_ / "enorme.txt", "");
         // A 70 MiB length set by resizing. The refusal must come from the size alone.
         fs::resize_file(dir_ / "enorme.txt", 70u << 20);
         return std::vector<std::string>{(dir_ / "enorme.txt").string()};
       },
       "«enorme.txt» ocupa más de 1 MB; es demasiado grande para ser un diario que Velune pueda importar."},
      {"a folder whose texts pass the total",
       [&] {
         // Three 900 KiB texts in a folder, each under the text limit, together over the total, as
         // with the archive case.
         write_file(dir_ / "g" / "1.md", std::string(900u << 10, 'a'));
         write_file(dir_ / "g" / "2.md", std::string(900u << 10, 'a'));
         write_file(dir_ / "g" / "3.md", std::string(900u << 10, 'a'));
         return std::vector<std::string>{(dir_ / "g").string()};
       },
       "«g» tiene más de 2 MB de texto una vez descomprimido; Velune no lo importa, porque algo así puede llenar la memoria del equipo."},
      {"a damaged archive",
       [&] { write_file(dir_ / "roto.zip", std::string("PK\x03\x04", 4) + std::string(100, '\x7f')); return std::vector<std::string>{(dir_ / "roto.zip").string()}; },
       nullptr},
  };
  // The cases share one folder, but each passes only the paths it made. Each must leave no sources
  // and give exactly the stated text. For the unreadable archive only the opening of the message
  // is compared, because the rest is the archive library's own wording.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The paths are made here, inside the loop, so each case writes its files only when it runs.
    const ImportRead read = read_for_import(c.make(), small);
    ASSERT_TRUE(read.error);
    EXPECT_TRUE(read.sources.empty());
    if (c.reason)
      EXPECT_EQ(read.error->text, c.reason);
    else
      EXPECT_EQ(read.error->text.rfind("«roto.zip» no se pudo leer como archivo ZIP: ", 0), 0u) << read.error->text;
  }
}

// The page receives one JSON object holding the sources in order. A text file carries "text" with
// escaped quotes and line end, and an attachment carries "attachment":true with no text. Both
// carry "size" in bytes and "modified".
TEST_F(ImportReaderTest, ThePageReceivesOneJsonDocument) {
  write_file(dir_ / "n.md", "\"hola\"\n");
  write_file(dir_ / "f.png", "xx");
  ImportRead read = read_for_import({(dir_ / "n.md").string(), (dir_ / "f.png").string()});
  ASSERT_FALSE(read.error);
  // The real modification times vary between runs, so fixed values are put in before the JSON is
  // compared.
  read.sources[0].files[0].modified_ms = 5;
  read.sources[1].files[0].modified_ms = 6;
  EXPECT_EQ(import_read_json(read),
            "{\"sources\":[{\"name\":\"n.md\",\"kind\":\"file\",\"files\":[{\"name\":\"n.md\",\"text\":\"\\\"hola\\\"\\n\","
            "\"size\":7,\"modified\":5}]},{\"name\":\"f.png\",\"kind\":\"file\",\"files\":[{\"name\":\"f.png\","
            "\"attachment\":true,\"size\":2,\"modified\":6}]}]}");
}

}  // namespace
}  // namespace velune::bridge
