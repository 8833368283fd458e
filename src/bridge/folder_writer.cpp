/*
 * Writes a new folder of text files so that it appears under its final name only when complete.
 * write_folder_atomically first checks the names. It then fills a hidden temporary folder beside
 * the target through write_new_file, flushes it with sync_folder, and moves it into place with
 * rename_without_replacing, trying numbered names. On any failure, remove_partial removes what was
 * made. The helpers report errno values, and failure turns them into WriteFailed texts.
 */
#include "bridge/folder_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "bridge/permissions.h"

namespace velune::bridge {

namespace {

std::string shown(const std::string& path) {
  g_autofree gchar* text = g_filename_display_name(path.c_str());
  return text;
}

Error failure(const std::string& where, int err) {
  return {ErrorCode::WriteFailed,
          "No se pudo escribir «" + shown(where) + "»: " + g_strerror(err)};
}

bool is_bare_name(const std::string& name) {
  // A name counts as bare when it is not empty and safe_file_name leaves it unchanged.
  return !name.empty() && safe_file_name(name) == name;
}

// Writes the whole text to a new file and flushes it; 0 or the errno.
int write_new_file(const std::string& path, const std::string& text) {
  // O_EXCL makes the open fail with EEXIST instead of opening a file already there. The 0666 mode
  // is narrowed by the umask.
  const int fd = g_open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  size_t done = 0;
  int err = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      // An interrupted write is retried. A short write continues from `done` until every byte is
      // out.
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += size_t(n);
  }
  if (!err && fsync(fd) != 0) err = errno;
  // The first error wins; a close error is reported only when nothing failed before it.
  if (close(fd) != 0 && !err) err = errno;
  return err;
}

int sync_folder(const std::string& path) {
  const int fd = g_open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return errno;
  const int err = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  return err;
}

// Renames `from` to `to` unless `to` exists; 0, EEXIST or another errno.
int rename_without_replacing(const std::string& from, const std::string& to) {
  // RENAME_NOREPLACE refuses in one step with EEXIST when `to` exists.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL or ENOSYS mean the flag is not supported here; any other error is returned as is.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace rename: rename() would replace an
  // empty folder of that name, so look first.
  if (g_file_test(to.c_str(), G_FILE_TEST_EXISTS) || g_file_test(to.c_str(), G_FILE_TEST_IS_SYMLINK))
    return EEXIST;
  return g_rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void remove_partial(const std::string& temp, const std::vector<std::string>& created) {
  // Unlinks only the listed files. The rmdir then succeeds only if nothing else is left inside.
  for (const std::string& path : created) g_unlink(path.c_str());
  g_rmdir(temp.c_str());
}

}  // namespace

FolderWritten write_folder_atomically(const std::string& parent, const std::string& name,
                                      const std::vector<FolderFile>& files) {
  // The parent must be an absolute path.
  if (parent.empty() || parent[0] != '/')
    return {{}, Error{ErrorCode::BadRequest, "La carpeta «" + parent + "» no es una ruta completa"}};
  if (!is_bare_name(name))
    return {{}, Error{ErrorCode::BadRequest, "«" + name + "» no vale como nombre de carpeta"}};
  std::set<std::string> names;
  for (const FolderFile& f : files) {
    if (!is_bare_name(f.name))
      return {{}, Error{ErrorCode::BadRequest, "«" + f.name + "» no vale como nombre de archivo"}};
    // Duplicate names are refused here, before anything is written, because the second O_EXCL open
    // would fail.
    if (!names.insert(f.name).second)
      return {{}, Error{ErrorCode::BadRequest, "El archivo «" + f.name + "» aparece dos veces"}};
  }
  GStatBuf info {};
  if (g_stat(parent.c_str(), &info) != 0) return {{}, failure(parent, errno)};
  if (!S_ISDIR(info.st_mode)) return {{}, failure(parent, ENOTDIR)};

  // Hidden while it fills, beside where it will end, so the last step is a
  // rename within one file system.
  std::string temp = parent + "/." + name + ".XXXXXX";
  // g_mkdtemp_full fills in the XXXXXX inside temp's own buffer, so `temp` holds the real name
  // afterwards.
  if (!g_mkdtemp_full(temp.data(), 0777)) return {{}, failure(parent, errno)};
  std::vector<std::string> created;
  for (const FolderFile& f : files) {
    const std::string path = temp + "/" + f.name;
    const int err = write_new_file(path, f.text);
    // EEXIST means this call did not create the file, so the file is not listed for removal. Any
    // other result may have created it.
    if (err != EEXIST) created.push_back(path);
    if (err) {
      remove_partial(temp, created);
      return {{}, failure(parent + "/" + name + "/" + f.name, err)};
    }
  }
  if (const int err = sync_folder(temp)) {
    remove_partial(temp, created);
    return {{}, failure(parent + "/" + name, err)};
  }
  std::string target = parent + "/" + name;
  // Tries "name", then "name (2)" up to "name (999)". For example, if "Notas" and "Notas (2)"
  // exist, the third attempt lands on "Notas (3)". ENOTEMPTY is also counted as taken, since it is
  // the error a rename onto a non-empty folder gives.
  for (int n = 2;; ++n) {
    const int err = rename_without_replacing(temp, target);
    if (err == 0) break;
    if (err != EEXIST && err != ENOTEMPTY) {
      remove_partial(temp, created);
      return {{}, failure(target, err)};
    }
    if (n > 999) {
      remove_partial(temp, created);
      return {{}, failure(target, EEXIST)};
    }
    target = parent + "/" + name + " (" + std::to_string(n) + ")";
  }
  // The new name lasts only once the parent folder is on disk too.
  sync_folder(parent);
  return {target, std::nullopt};
}

}  // namespace velune::bridge
