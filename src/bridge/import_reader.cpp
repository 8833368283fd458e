/*
 * Turns each chosen path into an ImportSource (a single file, a folder walked recursively, or a
 * ZIP archive read entry by entry) and then renders the result as JSON for the page. One Budget is
 * shared by the whole choice: every entry and every byte of text read is counted against the
 * ImportLimits. The first limit passed or read failure is kept as the Budget's error. Once that
 * error is set, read_for_import stops and drops every source already read, so the page gets either
 * everything or only the refusal.
 */
#include "bridge/import_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "store/json_text.h"

namespace velune::bridge {

namespace {

// State for one read_for_import call. `limits` is referenced, not copied, so the caller's
// ImportLimits must outlive the read. Only the first refusal is kept in `error`.
struct Budget {
  const ImportLimits& limits;
  std::size_t total = 0;
  std::size_t entries = 0;
  std::optional<Error> error;
};

// Whole megabytes from 1 MiB up, otherwise whole kilobytes but never below 1. For example, 32u <<
// 20 gives "32 MB" and 500 bytes gives "1 KB".
std::string size_words(std::size_t bytes) {
  if (bytes >= (1u << 20)) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(std::max<std::size_t>(bytes >> 10, 1)) + " KB";
}

std::string base_name(const std::string& path) {
  g_autofree gchar* name = g_path_get_basename(path.c_str());
  return name;
}

std::string lower(std::string s) {
  for (char& c : s) c = g_ascii_tolower(c);
  return s;
}

// A limit passed: the whole choice is refused.
void refuse(Budget& budget, std::string text) {
  // Keeps the earliest refusal, so a later check cannot replace the message that names the real
  // cause.
  if (!budget.error) budget.error = Error{ErrorCode::BadRequest, std::move(text)};
}

bool count_entry(Budget& budget, const std::string& where) {
  // Counts every entry seen, including folders, hidden entries and links that are later skipped.
  if (++budget.entries <= budget.limits.max_entries) return true;
  refuse(budget, "«" + where + "» tiene más de " + std::to_string(budget.limits.max_entries) +
                     " archivos; Velune no lo importa, porque algo así puede bloquear el equipo. "
                     "Elige solo la parte de tu diario que quieras traer.");
  return false;
}

// Counts a text of `size` bytes against the limits, naming `what` (the file)
// and `whole` (the archive or folder it came from) when one is passed.
bool count_text(Budget& budget, std::size_t size, const std::string& what, const std::string& whole) {
  if (size > budget.limits.max_text) {
    refuse(budget, "«" + what + "» ocupa más de " + size_words(budget.limits.max_text) +
                       "; es demasiado grande para ser un diario que Velune pueda importar.");
    return false;
  }
  // Adds to the running total only when both checks pass, so a refused text never inflates the
  // total.
  if (budget.total + size > budget.limits.max_total) {
    refuse(budget, "«" + whole + "» tiene más de " + size_words(budget.limits.max_total) +
                       " de texto una vez descomprimido; Velune no lo importa, porque algo así "
                       "puede llenar la memoria del equipo.");
    return false;
  }
  budget.total += size;
  return true;
}

// Keeps a text that is UTF-8 (without a leading byte order mark), or notes
// why it is not.
void take_text(ImportFile& file, std::string text) {
  if (!g_utf8_validate_len(text.data(), text.size(), nullptr)) {
    file.problem = "no es texto UTF-8 válido";
    return;
  }
  // Validation runs first, so the byte order mark is stripped only from valid text. `file.size`
  // was already set by the caller and still includes those three bytes.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  file.text = std::move(text);
}

struct FileCloser {
  void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Reads a text file, never more than the limit allows.
bool read_text_file(Budget& budget, const std::string& path, ImportFile& file, const std::string& whole) {
  // Opens in binary mode so the bytes counted are the bytes on disk.
  File f(g_fopen(path.c_str(), "rb"));
  if (!f) {
    refuse(budget, "No se pudo leer «" + path + "»: " + g_strerror(errno));
    return false;
  }
  std::string text;
  char chunk[65536];
  std::size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f.get())) > 0) {
    // Each chunk is counted as it arrives, so a file that grows after it was stat'ed still cannot
    // push the total past max_total.
    if (!count_text(budget, n, file.name, whole)) return false;
    text.append(chunk, n);
    // Once the accumulated text passes max_text, counting the whole size again always fails. The
    // refusal then names the per-file limit and the file is not read further.
    if (text.size() > budget.limits.max_text) return count_text(budget, text.size(), file.name, whole);
  }
  if (ferror(f.get())) {
    refuse(budget, "No se pudo leer «" + path + "»: " + g_strerror(errno));
    return false;
  }
  file.size = std::int64_t(text.size());
  take_text(file, std::move(text));
  return true;
}

bool is_zip(const std::string& path) {
  File f(g_fopen(path.c_str(), "rb"));
  unsigned char head[4] = {0, 0, 0, 0};
  // Accepts the local file header signature and the end-of-central-directory signature, the latter
  // being how an empty ZIP begins. A file shorter than four bytes is never a ZIP.
  if (!f || fread(head, 1, 4, f.get()) != 4) return false;
  return head[0] == 'P' && head[1] == 'K' &&
         ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
}

// A name inside an archive that would reach outside the place it is
// unpacked to: absolute, a drive, or climbing with "..".
bool climbs_out(const std::string& name) {
  // An empty name is refused as well.
  if (name.empty() || name[0] == '/' || name[0] == '\\') return true;
  if (name.size() >= 2 && g_ascii_isalpha(name[0]) && name[1] == ':') return true;
  std::size_t start = 0;
  // Splits on both separators and refuses only a part that is exactly "..", so "a/../b" climbs out
  // but "a..b" and "..x" do not.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

// Folders other programs leave beside what they export.
bool is_hidden_part(const std::string& part) {
  // The ".dreamdir" marker starts with a dot yet must not be hidden, because is_import_text_name
  // reads it as text.
  return (!part.empty() && part[0] == '.' && part != ".dreamdir") || part == "__MACOSX";
}

bool has_hidden_part(const std::string& name) {
  gchar** parts = g_strsplit(name.c_str(), "/", -1);
  bool hidden = false;
  for (gchar** p = parts; *p && !hidden; ++p) hidden = is_hidden_part(*p);
  g_strfreev(parts);
  return hidden;
}

struct ArchiveFree {
  void operator()(struct archive* a) const { archive_read_free(a); }
};

void read_zip(Budget& budget, const std::string& path, ImportSource& source) {
  std::unique_ptr<struct archive, ArchiveFree> a(archive_read_new());
  archive_read_support_format_zip(a.get());
  const std::string& whole = source.name;
  auto damaged = [&](const char* why) {
    refuse(budget, "«" + whole + "» no se pudo leer como archivo ZIP: " +
                       (why && *why ? why : "está dañado") + ".");
  };
  if (archive_read_open_filename(a.get(), path.c_str(), 65536) != ARCHIVE_OK) {
    damaged(archive_error_string(a.get()));
    return;
  }
  for (;;) {
    struct archive_entry* entry = nullptr;
    const int got = archive_read_next_header(a.get(), &entry);
    if (got == ARCHIVE_EOF) return;
    // Warnings are tolerated; only ARCHIVE_FAILED or ARCHIVE_FATAL refuse the archive.
    if (got < ARCHIVE_WARN) {
      damaged(archive_error_string(a.get()));
      return;
    }
    // Counted before the checks below, so directories and hidden entries use up max_entries too.
    if (!count_entry(budget, whole)) return;
    const char* utf8 = archive_entry_pathname_utf8(entry);
    const char* raw = utf8 ? utf8 : archive_entry_pathname(entry);
    std::string name = raw ? raw : "";
    // Names that are not UTF-8 are repaired rather than refused, so the JSON and the refusal texts
    // stay valid UTF-8.
    if (!g_utf8_validate(name.c_str(), -1, nullptr)) {
      g_autofree gchar* valid = g_utf8_make_valid(name.c_str(), -1);
      name = valid;
    }
    if (climbs_out(name)) {
      refuse(budget, "«" + whole + "» contiene un archivo con un nombre que sale de su carpeta («" + name +
                         "»); Velune no lo importa.");
      return;
    }
    // Skipped entries' data is not read; the next archive_read_next_header moves past it.
    if (archive_entry_filetype(entry) != AE_IFREG || has_hidden_part(name)) continue;
    ImportFile file;
    file.name = name;
    if (archive_entry_mtime_is_set(entry)) file.modified_ms = std::int64_t(archive_entry_mtime(entry)) * 1000;
    if (!is_import_text_name(name)) {
      file.attachment = true;
      // Attachments are never decompressed; their size is whatever the archive declares, or 0.
      file.size = archive_entry_size_is_set(entry) ? std::int64_t(archive_entry_size(entry)) : 0;
      source.files.push_back(std::move(file));
      continue;
    }
    // The sizes an archive declares can lie: what counts is what comes out.
    std::string text;
    char chunk[65536];
    la_ssize_t n;
    while ((n = archive_read_data(a.get(), chunk, sizeof chunk)) > 0) {
      if (!count_text(budget, std::size_t(n), name, whole)) return;
      text.append(chunk, std::size_t(n));
      if (text.size() > budget.limits.max_text) {
        count_text(budget, text.size(), name, whole);
        return;
      }
    }
    if (n < 0) {
      // An encrypted entry does not refuse the whole choice: it is offered as a file with a
      // problem and no text, and reading goes on.
      if (archive_entry_is_encrypted(entry)) {
        file.problem = "está cifrado";
        source.files.push_back(std::move(file));
        continue;
      }
      damaged(archive_error_string(a.get()));
      return;
    }
    file.size = std::int64_t(text.size());
    take_text(file, std::move(text));
    source.files.push_back(std::move(file));
  }
}

std::int64_t modified_ms(const GStatBuf& st) {
  // Whole seconds times 1000 plus the nanoseconds truncated to milliseconds.
  return std::int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

void read_folder(Budget& budget, const std::string& path, const std::string& prefix, int depth,
                 ImportSource& source) {
  g_autoptr(GError) error = nullptr;
  GDir* dir = g_dir_open(path.c_str(), 0, &error);
  if (!dir) {
    refuse(budget, "No se pudo leer la carpeta «" + path + "»: " + error->message);
    return;
  }
  std::vector<std::string> names;
  while (const char* n = g_dir_read_name(dir)) names.emplace_back(n);
  g_dir_close(dir);
  // Sorting by bytes makes the files come out in the same order on every read, whatever order the
  // directory lists them in.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    // `budget.error` is checked because a recursive call for a subfolder may have refused; without
    // it the loop would go on reading after the refusal.
    if (budget.error || !count_entry(budget, source.name)) return;
    if (is_hidden_part(n)) continue;
    g_autofree gchar* full = g_build_filename(path.c_str(), n.c_str(), nullptr);
    GStatBuf st;
    // Links are not followed: a folder must not lead the import anywhere else.
    if (g_lstat(full, &st) != 0 || S_ISLNK(st.st_mode)) continue;
    const std::string rel = prefix.empty() ? n : prefix + "/" + n;
    if (S_ISDIR(st.st_mode)) {
      // The chosen folder is depth 0, so with max_depth 8 folders up to eight levels below it are
      // read. Deeper ones are skipped without a refusal.
      if (depth < budget.limits.max_depth) read_folder(budget, full, rel, depth + 1, source);
      continue;
    }
    if (!S_ISREG(st.st_mode)) continue;
    ImportFile file;
    file.name = rel;
    file.modified_ms = modified_ms(st);
    if (!is_import_text_name(n)) {
      file.attachment = true;
      file.size = std::int64_t(st.st_size);
    } else if (std::size_t(st.st_size) > budget.limits.max_text) {
      count_text(budget, std::size_t(st.st_size), rel, source.name);
      return;
    } else if (!read_text_file(budget, full, file, source.name)) {
      return;
    }
    source.files.push_back(std::move(file));
  }
}

void read_path(Budget& budget, const std::string& path, std::vector<ImportSource>& sources) {
  GStatBuf st;
  // g_stat follows a link for the chosen path itself, unlike the entries inside a folder.
  if (g_stat(path.c_str(), &st) != 0) {
    refuse(budget, "No se pudo leer «" + path + "»: " + g_strerror(errno));
    return;
  }
  ImportSource source;
  source.name = base_name(path);
  if (S_ISDIR(st.st_mode)) {
    source.kind = "folder";
    read_folder(budget, path, "", 0, source);
  } else if (is_zip(path)) {
    source.kind = "zip";
    read_zip(budget, path, source);
  } else {
    source.kind = "file";
    ImportFile file;
    file.name = source.name;
    file.modified_ms = modified_ms(st);
    // A lone file still counts as one entry.
    if (!count_entry(budget, source.name)) return;
    if (!is_import_text_name(source.name)) {
      file.attachment = true;
      file.size = std::int64_t(st.st_size);
    } else if (std::size_t(st.st_size) > budget.limits.max_text) {
      count_text(budget, std::size_t(st.st_size), source.name, source.name);
      return;
    } else if (!read_text_file(budget, path, file, source.name)) {
      return;
    }
    source.files.push_back(std::move(file));
  }
  sources.push_back(std::move(source));
}

}  // namespace

bool is_import_text_name(const std::string& name) {
  const std::string base = lower(base_name(name));
  // The dream-folder marker has no extension after its leading dot, so it is matched by name.
  if (base == ".dreamdir") return true;
  const std::size_t dot = base.rfind('.');
  // A dot at position 0 means a hidden name with no extension, so ".md" is not text. Case is
  // ignored: "Notes.MD" gives "md", which is text, while "a.tar.gz" gives "gz", which is not.
  if (dot == std::string::npos || dot == 0) return false;
  static const char* const kinds[] = {"json", "md", "markdown", "txt", "text", "dre",
                                      "html", "htm", "yaml", "yml"};
  const std::string ext = base.substr(dot + 1);
  return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return ext == k; });
}

ImportRead read_for_import(const std::vector<std::string>& paths, const ImportLimits& limits) {
  Budget budget{limits, 0, 0, std::nullopt};
  ImportRead read;
  for (const std::string& path : paths) {
    read_path(budget, path, read.sources);
    if (budget.error) break;
  }
  // On refusal the partial sources are dropped, so the page never sees half of a choice.
  if (budget.error) {
    read.sources.clear();
    read.error = budget.error;
  }
  return read;
}

std::string import_read_json(const ImportRead& read) {
  g_autoptr(JsonBuilder) json = json_builder_new();
  json_builder_begin_object(json);
  json_builder_set_member_name(json, "sources");
  json_builder_begin_array(json);
  for (const ImportSource& source : read.sources) {
    json_builder_begin_object(json);
    json_add_text(json, "name", source.name);
    json_add_text(json, "kind", source.kind);
    json_builder_set_member_name(json, "files");
    json_builder_begin_array(json);
    for (const ImportFile& file : source.files) {
      json_builder_begin_object(json);
      json_add_text(json, "name", file.name);
      // "text" is present only for files read as valid UTF-8; attachments and files with a problem
      // have none. "size" and "modified" are always written.
      if (file.text) json_add_text(json, "text", *file.text);
      if (file.attachment) {
        json_builder_set_member_name(json, "attachment");
        json_builder_add_boolean_value(json, TRUE);
      }
      if (!file.problem.empty()) json_add_text(json, "problem", file.problem);
      json_builder_set_member_name(json, "size");
      json_builder_add_int_value(json, file.size);
      json_builder_set_member_name(json, "modified");
      json_builder_add_int_value(json, file.modified_ms);
      json_builder_end_object(json);
    }
    json_builder_end_array(json);
    json_builder_end_object(json);
  }
  json_builder_end_array(json);
  json_builder_end_object(json);
  return json_text(json);
}

}  // namespace velune::bridge
