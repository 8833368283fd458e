#pragma once

// Which addresses may load inside the window. Pure logic, no GTK.

#include <string_view>

namespace velune {

// True for the application's origin itself and any address under it.
bool is_app_address(std::string_view uri);

// True for a `blob:` address the application's own page made (a file it
// offers as a download).
bool is_app_blob_address(std::string_view uri);

// The entry address: the origin followed by "/" and the entry document.
const char* entry_address();

}  // namespace velune
