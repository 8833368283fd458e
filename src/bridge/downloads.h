#pragma once

// Where a file the page offers as a download is saved.

#include <functional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

namespace velune::bridge {

// `dir`/`name` with the name made safe; when that file exists, "name (2).ext",
// "name (3).ext"… until one does not. Never names an existing file.
std::string unique_download_path(const std::string& dir, std::string_view name,
                                 const std::function<bool(const std::string&)>& exists);

// Saves every download of the context into the user's download folder,
// without replacing an existing file.
void save_downloads_to_download_folder(WebKitWebContext* context);

}  // namespace velune::bridge
