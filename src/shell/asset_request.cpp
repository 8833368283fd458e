/*
 * Turns an address under the application scheme into a served asset. asset_path_of splits out the
 * still-encoded path and hands it to percent_decode. answer_asset_request then picks a table key
 * from that path, decompresses the entry and labels it with media_type_for. A path with a file
 * suffix must match exactly; any other path falls back through ".html", "/index.html" and the
 * entry document.
 */
#include "shell/asset_request.h"

#include <glib.h>

#include <cstdint>

namespace velune {

namespace {

// Gives the digit's value from 0 to 15, or -1 for any other character, so the caller can test both
// digits of an escape at once.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool starts_with_png_signature(std::string_view body) {
  // A body shorter than these eight bytes gives a shorter substring, which never compares equal.
  static constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);
  return body.substr(0, kPng.size()) == kPng;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  const std::string encoded(text);
  g_autoptr(GBytes) decoded = g_uri_unescape_bytes(encoded.c_str(), -1, nullptr, nullptr);
  std::string bytes;
  if (decoded) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(decoded, &size));
    bytes.assign(data ? data : "", size);
  } else {
    // GLib refuses a "%" that starts no escape; such a "%" stands for itself
    // and the escapes around it still count.
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      // Both hex digits must lie inside the text, or the "%" is copied as it stands. For example,
      // "50%%41" becomes "50%A": the first "%" is followed by "%" and is kept, and the second
      // decodes "41".
      if (text[i] == '%' && i + 2 < text.size()) {
        const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
        if (hi >= 0 && lo >= 0) {
          bytes += char(hi * 16 + lo);
          i += 2;
          continue;
        }
      }
      bytes += text[i];
    }
  }
  // Decoded escapes such as "%FF" can form bytes that are not UTF-8, so the result is made valid
  // before it is returned.
  g_autofree gchar* valid = g_utf8_make_valid(bytes.data(), gssize(bytes.size()));
  return valid;
}

std::string asset_path_of(std::string_view uri) {
  const std::string address(uri);
  g_autofree gchar* path = nullptr;
  // Still encoded, so a stray "%" does not make the address unreadable; an
  // address without a scheme is taken as a bare path.
  if (!g_uri_split(address.c_str(), GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED),
                   nullptr, nullptr, nullptr, nullptr, &path, nullptr, nullptr, nullptr))
    return {};
  std::string_view kept = path ? path : "";
  // Only one trailing "/" goes: "/notes/" becomes "/notes", but "/notes//" becomes "/notes/".
  if (!kept.empty() && kept.back() == '/') kept.remove_suffix(1);
  return percent_decode(kept);
}

std::string media_type_for(std::string_view key, std::string_view body) {
  // The signature wins over the suffix, so PNG bytes stored under any key are served as image/png.
  // The suffix is whatever follows the last dot, and a key without a dot gets the default type.
  if (starts_with_png_signature(body)) return "image/png";
  const auto dot = key.rfind('.');
  const auto suffix = dot == std::string_view::npos ? std::string_view() : key.substr(dot + 1);
  if (suffix == "html") return "text/html";
  if (suffix == "js") return "text/javascript";
  if (suffix == "json") return "application/json";
  if (suffix == "png") return "image/png";
  if (suffix == "css") return "text/css";
  if (suffix == "woff2") return "font/woff2";
  if (suffix == "txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

bool has_file_suffix(std::string_view path) {
  // With no "/", rfind gives npos and npos + 1 wraps to 0, so the whole path is the last segment.
  // "docs/app.js" gives "app.js" and counts as a file, while "notes." ends in its dot and does
  // not.
  const std::string_view last = path.substr(path.rfind('/') + 1);
  const auto dot = last.rfind('.');
  return dot != std::string_view::npos && dot + 1 < last.size();
}

Result<AssetResponse> answer_asset_request(const AssetTable& table, std::string_view uri) {
  using R = Result<AssetResponse>;
  const std::string path = asset_path_of(uri);
  // An empty path asks for the entry document. One leading "/" is dropped so that every key below
  // is built by prefixing "/" once: "/notes" becomes "notes".
  const std::string candidate = path.empty() ? "index.html" : path.substr(path[0] == '/' ? 1 : 0);
  const AssetEntry* entry = nullptr;
  if (has_file_suffix(candidate)) {
    // A request for a file gets that file or nothing: answering a missing
    // script or document with the entry page would hide the fault.
    entry = table.find("/" + candidate);
    if (!entry) return R::failure({ErrorCode::NotFound, "not found: " + std::string(uri)});
  }
  // For "notes" the keys tried are "/notes", "/notes.html", "/notes/index.html" and then
  // "/index.html". When the suffix branch already found the entry, the loop stops on its first
  // turn.
  for (const std::string& key : {"/" + candidate, "/" + candidate + ".html",
                                 "/" + candidate + "/index.html", std::string("/index.html")}) {
    if (entry || (entry = table.find(key))) break;
  }
  // Reached only when even "/index.html" is missing from the table.
  if (!entry) return R::failure({ErrorCode::Failed, "no document answers " + std::string(uri)});

  // The key recorded is the one actually served, which may be a fallback rather than the address
  // asked for.
  AssetResponse response{"", "", std::string(entry->key)};
  std::string error;
  if (!decompress_asset(*entry, response.body, error))
    return R::failure({ErrorCode::Damaged, error});
  response.media_type = media_type_for(entry->key, response.body);
  return R::success(std::move(response));
}

}  // namespace velune
