#include "shell/asset_request.h"

#include <cstdint>

namespace velune {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Copies `bytes` to `out`, replacing every ill-formed UTF-8 sequence with
// U+FFFD (one replacement per maximal invalid subpart).
void append_valid_utf8(std::string& out, std::string_view bytes) {
  static const char kReplacement[] = "\xEF\xBF\xBD";
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b < 0x80) {
      out += char(b);
      ++i;
      continue;
    }
    size_t need = 0;
    uint8_t lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    size_t j = 1;
    for (; j <= need && i + j < bytes.size(); ++j) {
      const auto c = static_cast<uint8_t>(bytes[i + j]);
      const uint8_t min = j == 1 ? lo : 0x80, max = j == 1 ? hi : 0xBF;
      if (c < min || c > max) break;
    }
    if (j == need + 1) {
      out.append(bytes.substr(i, need + 1));
      i += need + 1;
    } else {
      out += kReplacement;
      i += j;
    }
  }
}

bool starts_with_png_signature(std::string_view body) {
  static constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);
  return body.substr(0, kPng.size()) == kPng;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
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
  std::string out;
  out.reserve(bytes.size());
  append_valid_utf8(out, bytes);
  return out;
}

std::string asset_path_of(std::string_view uri) {
  uri = uri.substr(0, uri.find_first_of("?#"));
  // Drop "scheme://host"; an address without one is taken as a bare path.
  if (const auto scheme_end = uri.find("://"); scheme_end != std::string_view::npos) {
    const auto path_start = uri.find('/', scheme_end + 3);
    uri = path_start == std::string_view::npos ? std::string_view() : uri.substr(path_start);
  }
  if (!uri.empty() && uri.back() == '/') uri.remove_suffix(1);
  return percent_decode(uri);
}

std::string media_type_for(std::string_view key, std::string_view body) {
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
  const std::string_view last = path.substr(path.rfind('/') + 1);
  const auto dot = last.rfind('.');
  return dot != std::string_view::npos && dot + 1 < last.size();
}

AssetResponse answer_asset_request(const AssetTable& table, std::string_view uri) {
  const std::string path = asset_path_of(uri);
  const std::string candidate = path.empty() ? "index.html" : path.substr(path[0] == '/' ? 1 : 0);
  const AssetEntry* entry = nullptr;
  if (has_file_suffix(candidate)) {
    // A request for a file gets that file or nothing: answering a missing
    // script or document with the entry page would hide the fault.
    entry = table.find("/" + candidate);
    if (!entry) return {404, "text/plain", "not found: " + std::string(uri), ""};
  }
  for (const std::string& key : {"/" + candidate, "/" + candidate + ".html",
                                 "/" + candidate + "/index.html", std::string("/index.html")}) {
    if (entry || (entry = table.find(key))) break;
  }
  if (!entry) return {500, "text/plain", "no document answers " + std::string(uri), ""};

  AssetResponse response{200, "", "", std::string(entry->key)};
  std::string error;
  if (!decompress_asset(*entry, response.body, error)) return {500, "text/plain", error, ""};
  response.media_type = media_type_for(entry->key, response.body);
  return response;
}

}  // namespace velune
