#include "bridge/file_writer.h"

#include <errno.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

namespace velune::bridge {

namespace {

Error write_failure(const std::string& path, const char* reason) {
  g_autofree gchar* shown = g_filename_display_name(path.c_str());
  return {ErrorCode::WriteFailed,
          std::string("No se pudo guardar el archivo «") + shown + "»: " + reason};
}

}  // namespace

std::optional<Error> write_text_atomically(const std::string& path, std::string_view bytes) {
  GStatBuf existing {};
  const bool exists = g_stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return write_failure(path, g_strerror(EISDIR));
  // A new file gets the permissions the user's umask gives; a replaced one
  // keeps its own.
  const int mode = exists ? int(existing.st_mode & 07777) : 0666;
  g_autoptr(GError) error = nullptr;
  if (!g_file_set_contents_full(path.c_str(), bytes.data(), gssize(bytes.size()),
                                static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                   G_FILE_SET_CONTENTS_DURABLE),
                                mode, &error)) {
    // GLib's message names its temporary file, which the user never saw;
    // the system's reason ends it.
    const char* reason = g_strrstr(error->message, ": ");
    return write_failure(path, reason ? reason + 2 : error->message);
  }
  return std::nullopt;
}

}  // namespace velune::bridge
