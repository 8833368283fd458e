// Build step: packs the page under web/ into a C++ source holding the asset
// table (Brotli-compressed entries behind a perfect hash), the script-source
// hashes and the window icon decoded to raw RGBA rows.
//
//   pack_assets <web-dir> <packed-files.txt> <output.cpp>
//
// The set of keys is the list of packed files: a missing file or an
// unexpected one fails the build with a message naming it, so the binary
// never ships a page that differs from the one the host expects.

#include <brotli/encode.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../src/shell/perfect_hash.h"

namespace fs = std::filesystem;

namespace {

constexpr int kIconSize = 512;

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "pack_assets: " << message << "\n";
  std::exit(1);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path.string());
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

// Reads the list of packed files: a path under web/ a line; blank lines and
// lines starting with "#" say nothing.
std::vector<std::string> read_keys(const fs::path& list) {
  std::istringstream lines(read_file(list));
  std::vector<std::string> keys;
  std::set<std::string> seen;
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string key = "/" + line;
    if (!seen.insert(key).second) fail(list.string() + " lists " + line + " twice");
    keys.push_back(key);
  }
  if (keys.empty()) fail(list.string() + " lists no file");
  return keys;
}

std::string compress(const std::string& raw, const std::string& key) {
  size_t size = BrotliEncoderMaxCompressedSize(raw.size());
  if (size == 0) size = raw.size() + 1024;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC,
                             raw.size(), reinterpret_cast<const uint8_t*>(raw.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data())))
    fail("Brotli compression failed for " + key);
  out.resize(size);
  return out;
}

std::string script_hash(const std::string& raw) {
  g_autoptr(GChecksum) sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(raw.data()), raw.size());
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(sum, digest, &length);
  g_autofree gchar* b64 = g_base64_encode(digest, length);
  return std::string("'sha256-") + b64 + "'";
}

// Bytes as a C string literal in octal escapes: long literals compile far
// faster than brace lists of a million numbers.
void write_literal(std::ostream& out, const std::string& bytes) {
  static const char digits[] = "01234567";
  out << "\n    \"";
  size_t column = 0;
  for (unsigned char c : bytes) {
    if (column >= 80) {
      out << "\"\n    \"";
      column = 0;
    }
    out << '\\' << digits[(c >> 6) & 7] << digits[(c >> 3) & 7] << digits[c & 7];
    column += 4;
  }
  out << "\"";
}

std::string decode_icon(const fs::path& path) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
  if (!pixbuf) fail("cannot decode " + path.string() + ": " + error->message);
  if (gdk_pixbuf_get_width(pixbuf) != kIconSize || gdk_pixbuf_get_height(pixbuf) != kIconSize)
    fail(path.string() + " must be 512 x 512 pixels");
  g_autoptr(GdkPixbuf) rgba = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
  const int stride = gdk_pixbuf_get_rowstride(rgba);
  const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
  std::string rows;
  rows.reserve(kIconSize * kIconSize * 4);
  for (int y = 0; y < kIconSize; ++y)
    rows.append(reinterpret_cast<const char*>(pixels + y * stride), kIconSize * 4);
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) fail("usage: pack_assets <web-dir> <packed-files.txt> <output.cpp>");
  const fs::path web = argv[1];
  const std::vector<std::string> kKeys = read_keys(argv[2]);
  const fs::path output = argv[3];

  std::set<std::string> expected(kKeys.begin(), kKeys.end());
  std::set<std::string> found;
  for (const auto& item : fs::recursive_directory_iterator(web)) {
    if (!item.is_regular_file()) continue;
    std::string key = "/" + fs::relative(item.path(), web).generic_string();
    if (!expected.count(key))
      fail("unexpected file " + (web / key.substr(1)).string() +
           " would be packed; the page holds exactly the known documents");
    found.insert(key);
  }
  for (const auto& key : kKeys)
    if (!found.count(key)) fail("missing page document " + (web / key.substr(1)).string());

  std::vector<std::string_view> key_views(kKeys.begin(), kKeys.end());
  const auto hash = velune::find_perfect_hash(key_views);
  if (!hash) fail("no perfect hash found for the asset keys");

  std::ostringstream out;
  out << "// Generated by tools/pack_assets from web/. Do not edit.\n"
         "#include \"shell/packed_assets.h\"\n\nnamespace velune {\nnamespace {\n\n";
  std::vector<size_t> raw_sizes;
  std::vector<std::string> hashes;
  for (size_t i = 0; i < kKeys.size(); ++i) {
    const std::string raw = read_file(web / kKeys[i].substr(1));
    raw_sizes.push_back(raw.size());
    if (kKeys[i].rfind("/js/", 0) == 0) hashes.push_back(script_hash(raw));
    const std::string packed = compress(raw, kKeys[i]);
    out << "// " << kKeys[i] << ": " << raw.size() << " bytes, " << packed.size()
        << " packed\nconstexpr char kData" << i << "[] =";
    write_literal(out, packed);
    out << ";\nconstexpr size_t kSize" << i << " = " << packed.size() << ";\n\n";
  }

  std::vector<int> slots(hash->table_size, -1);
  for (size_t i = 0; i < kKeys.size(); ++i)
    slots[velune::perfect_hash_slot(kKeys[i], hash->seed, hash->table_size)] = int(i);

  out << "const AssetEntry kEntries[] = {\n";
  for (size_t i = 0; i < kKeys.size(); ++i)
    out << "    {\"" << kKeys[i] << "\", reinterpret_cast<const uint8_t*>(kData" << i << "), kSize"
        << i << ", " << raw_sizes[i] << "},\n";
  out << "};\n\nconstexpr int kSlots[] = {";
  for (size_t i = 0; i < slots.size(); ++i) out << (i ? ", " : "") << slots[i];
  out << "};\n\nconstexpr char kIcon[] =";
  write_literal(out, decode_icon(web / "icon-512.png"));
  out << ";\n\n}  // namespace\n\n"
         "const AssetEntry* PackedAssets::find(std::string_view key) const {\n"
         "  const int slot = kSlots[perfect_hash_slot(key, "
      << hash->seed << "u, " << hash->table_size
      << "u)];\n"
         "  if (slot < 0 || kEntries[slot].key != key) return nullptr;\n"
         "  return &kEntries[slot];\n}\n\n"
         "std::span<const AssetEntry> PackedAssets::entries() const { return kEntries; }\n\n"
         "const std::vector<std::string>& script_source_hashes() {\n"
         "  static const std::vector<std::string> hashes = {\n";
  for (const auto& h : hashes) out << "      \"" << h << "\",\n";
  out << "  };\n  return hashes;\n}\n\n"
         "std::span<const uint8_t> window_icon_rgba() {\n"
         "  return {reinterpret_cast<const uint8_t*>(kIcon), sizeof kIcon - 1};\n}\n\n"
         "}  // namespace velune\n";

  const fs::path temp = output.string() + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary);
    file << out.str();
    if (!file) fail("cannot write " + temp.string());
  }
  fs::rename(temp, output);
  return 0;
}
