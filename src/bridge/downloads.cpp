#include "bridge/downloads.h"

#include <glib/gstdio.h>

#include "bridge/permissions.h"

namespace velune::bridge {

std::string unique_download_path(const std::string& dir, std::string_view name,
                                 const std::function<bool(const std::string&)>& exists) {
  const std::string safe = safe_file_name(name);
  const auto dot = safe.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? safe : safe.substr(0, dot);
  const std::string ext = dot == std::string::npos || dot == 0 ? "" : safe.substr(dot);
  std::string candidate = dir + "/" + safe;
  for (int n = 2; exists(candidate); ++n) candidate = dir + "/" + stem + " (" + std::to_string(n) + ")" + ext;
  return candidate;
}

namespace {

std::string download_folder() {
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  g_autofree gchar* fallback = g_build_filename(g_get_home_dir(), "Descargas", nullptr);
  std::string dir = special ? special : fallback;
  g_mkdir_with_parents(dir.c_str(), 0700);
  return dir;
}

gboolean decide_destination_cb(WebKitDownload* download, gchar* suggested, gpointer) {
  const std::string path = unique_download_path(download_folder(), suggested ? suggested : "",
                                                [](const std::string& p) {
                                                  return g_file_test(p.c_str(), G_FILE_TEST_EXISTS);
                                                });
  g_autofree gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri ? uri : path.c_str());
  return TRUE;
}

void download_started_cb(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination_cb), nullptr);
}

}  // namespace

void save_downloads_to_download_folder(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(download_started_cb), nullptr);
}

}  // namespace velune::bridge
