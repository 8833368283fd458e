#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/asset_table.h"

namespace velune {

// The application's own directories under the user's XDG data and cache
// directories; created when missing.
std::string app_data_dir();
std::string app_cache_dir();
// Under the user's XDG configuration directory: what the window remembers.
std::string app_config_dir();

// The application's own context over its own website data manager (never
// WebKit's defaults), serving the packed page. `table` must outlive it.
// `test_proxy`, set only by the automation build, sends every network
// request through that proxy so a test can see each one.
WebKitWebContext* create_web_context(const AssetTable& table, bool automation,
                                     const std::string& test_proxy = {});

}  // namespace velune
