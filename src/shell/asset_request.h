#pragma once

// Answers an address under the application scheme from the asset table.
// Pure logic: no GTK, so every address rule is tested without a display.

#include <string>
#include <string_view>

#include "error.h"
#include "shell/asset_table.h"

namespace velune {

struct AssetResponse {
  std::string media_type;
  std::string body;
  std::string key;  // the key that was served
};

// The path of an address with the scheme and host removed, cut at the first
// "?" or "#", one trailing "/" removed and percent-decoded; invalid UTF-8
// becomes U+FFFD.
std::string asset_path_of(std::string_view uri);

std::string percent_decode(std::string_view text);

// Media type from the content's signature, then from the key's suffix.
std::string media_type_for(std::string_view key, std::string_view body);

// True when the last segment of the path has a file suffix ("app.js").
bool has_file_suffix(std::string_view path);

// An address with a file suffix answers that file or fails with NotFound;
// any other address answers the document it names or, failing that, the
// entry document. A table that has no entry document or cannot give an
// asset's bytes fails with Failed or Damaged.
Result<AssetResponse> answer_asset_request(const AssetTable& table, std::string_view uri);

}  // namespace velune
