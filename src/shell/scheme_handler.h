#pragma once

#include <webkit2/webkit2.h>

#include "shell/asset_table.h"

namespace velune {

// Serves the application scheme from `table`, which must outlive `context`.
void register_app_scheme(WebKitWebContext* context, const AssetTable& table);

}  // namespace velune
