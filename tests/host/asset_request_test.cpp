/*
 * Tests answer_asset_request and asset_path_of against small in-memory tables. FakeTable
 * brotli-compresses each document at construction and exposes it as an AssetEntry, so requests go
 * through real decompression; BrokenTable offers either no entry page or bytes that do not
 * decompress. The cases pin down how an address becomes a key, which media type is reported, when
 * a request is NotFound, and how paths are percent-decoded.
 */
#include "shell/asset_request.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace velune {
namespace {

// Starts with the eight-byte PNG signature, so media-type sniffing sees an image; the explicit
// length keeps every byte of the literal.
const std::string kPng("\x89PNG\r\n\x1a\n-rest-of-image", 22);

// A small table over the same keys the page uses, compressed like the packed one.
class FakeTable final : public AssetTable {
 public:
  FakeTable() {
    add("/index.html", "<!doctype html><title>entry</title>");
    add("/privacidad.html", "<h1>privacidad</h1>");
    add("/content/diccionario.json", "[]");
    add("/js/app.js", "go('hoy');");
    add("/icon-512.png", kPng);
    add("/notes.txt", kPng);  // a PNG under a foreign suffix: the signature wins
    add("/plain.bin", "bytes");
    // Built only after every add: the entries point into packed_'s strings, and std::map nodes do
    // not move, so the pointers hold for the table's lifetime.
    for (auto& [key, packed] : packed_)
      entries_.push_back(
          {key, reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), raw_sizes_[key]});
  }
  const AssetEntry* find(std::string_view key) const override {
    for (const auto& entry : entries_)
      if (entry.key == key) return &entry;
    return nullptr;
  }
  std::span<const AssetEntry> entries() const override { return entries_; }

 private:
  void add(const std::string& key, const std::string& raw) {
    // Sized to Brotli's worst case; size goes in as the buffer's capacity and comes back as the
    // compressed length, which resize then keeps.
    std::string out(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
    size_t size = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                          reinterpret_cast<const uint8_t*>(raw.data()), &size,
                          reinterpret_cast<uint8_t*>(out.data()));
    out.resize(size);
    packed_[key] = out;
    raw_sizes_[key] = raw.size();
  }
  std::map<std::string, std::string> packed_;
  std::map<std::string, size_t> raw_sizes_;
  std::vector<AssetEntry> entries_;
};

struct AddressCase {
  const char* address;
  const char* served_key;
  const char* media_type;
};

TEST(AnswerAssetRequest, ResolvesAddressesToDocuments) {
  const FakeTable table;
  // As these cases expect, a path without a suffix is tried with ".html" and otherwise falls back
  // to the entry page, even for directories, empty segments, encoded traversal and invalid UTF-8;
  // query and fragment are cut at whichever comes first, so a bad escape after '?' is never
  // decoded.
  const AddressCase cases[] = {
      {"velune://localhost/", "/index.html", "text/html"},
      {"velune://localhost", "/index.html", "text/html"},
      {"velune://localhost/index.html", "/index.html", "text/html"},
      {"velune://localhost/privacidad", "/privacidad.html", "text/html"},
      {"velune://localhost/privacidad/", "/privacidad.html", "text/html"},
      {"velune://localhost/content/diccionario.json?x=1#y", "/content/diccionario.json",
       "application/json"},
      {"velune://localhost/content/diccionario.json#y?x=1", "/content/diccionario.json",
       "application/json"},
      {"velune://localhost/js/app%2Ejs", "/js/app.js", "text/javascript"},
      {"velune://localhost/js%2Fapp.js", "/js/app.js", "text/javascript"},
      {"velune://localhost/js/app.js?v=%zz", "/js/app.js", "text/javascript"},
      {"velune://localhost/js/", "/index.html", "text/html"},
      {"velune://localhost//", "/index.html", "text/html"},
      {"velune://localhost/%2e%2e/%2e%2e/etc/passwd", "/index.html", "text/html"},
      {"velune://localhost/%ff%fe", "/index.html", "text/html"},
      {"velune://localhost/icon-512.png", "/icon-512.png", "image/png"},
      {"velune://localhost/notes.txt", "/notes.txt", "image/png"},
      {"velune://localhost/plain.bin", "/plain.bin", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const Result<AssetResponse> response = answer_asset_request(table, c.address);
    ASSERT_TRUE(response.ok()) << response.error().text;
    EXPECT_EQ(response.value().key, c.served_key);
    EXPECT_EQ(response.value().media_type, c.media_type);
  }
}

// A missing script, style sheet, image or document is missing: answering it
// with the entry page would hide the fault (a legal document that fails to
// load must say so).
TEST(AnswerAssetRequest, AMissingFileIsNotFound) {
  const FakeTable table;
  // A path with a suffix must match a key exactly: there is no fallback to the entry page and no
  // normalising of "//" or "..".
  for (const char* address : {
           "velune://localhost/nada.json",
           "velune://localhost/js/nada.js",
           "velune://localhost/estilo.css",
           "velune://localhost/falta.png",
           "velune://localhost/condiciones.html",
           "velune://localhost//js/app.js",
           "velune://localhost/js/../js/app.js",
           "velune://localhost/js/app.js%",
           "velune://localhost/sw.js",
       }) {
    SCOPED_TRACE(address);
    const Result<AssetResponse> response = answer_asset_request(table, address);
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error().code, ErrorCode::NotFound);
  }
}

TEST(AnswerAssetRequest, ServesTheDecompressedBytes) {
  const FakeTable table;
  EXPECT_EQ(answer_asset_request(table, "velune://localhost/js/app.js").value().body, "go('hoy');");
  EXPECT_EQ(answer_asset_request(table, "velune://localhost/icon-512.png").value().body, kPng);
}

// find answers only for "/index.html" and only when has_entry is set, while entries() always lists
// the one undecompressible entry.
class BrokenTable final : public AssetTable {
 public:
  explicit BrokenTable(bool has_entry) : has_entry_(has_entry) {}
  const AssetEntry* find(std::string_view key) const override {
    return has_entry_ && key == "/index.html" ? &entry_ : nullptr;
  }
  std::span<const AssetEntry> entries() const override { return {&entry_, 1}; }

 private:
  static constexpr uint8_t kGarbage[] = {1, 2, 3, 4, 5};
  bool has_entry_;
  AssetEntry entry_{"/index.html", kGarbage, sizeof kGarbage, 100};
};

// A table without the entry document, or with bytes that do not
// decompress, fails with a typed error the scheme handler hands to WebKit.
TEST(AnswerAssetRequest, ABrokenTableFailsWithATypedError) {
  // "/x" has no suffix, so it falls back to the entry page: an absent page gives Failed, and a
  // present one that does not decompress gives Damaged.
  const struct {
    bool has_entry;
    ErrorCode code;
  } cases[] = {
      {false, ErrorCode::Failed},
      {true, ErrorCode::Damaged},
  };
  for (const auto& c : cases) {
    const BrokenTable table(c.has_entry);
    const Result<AssetResponse> response = answer_asset_request(table, "velune://localhost/x");
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error().code, c.code);
  }
}

TEST(AssetPath, CutsDecodesAndReplacesInvalidUtf8) {
  // Scheme and host are cut, then one trailing slash, the query and the fragment. Escapes are
  // decoded and invalid UTF-8 becomes U+FFFD: a lone or broken lead byte gives one, and the
  // encoded surrogate gives three. A '%' without two hex digits stays literal.
  const struct {
    const char* address;
    const char* path;
  } cases[] = {
      {"velune://localhost", ""},
      {"velune://localhost/", ""},
      {"velune://localhost/a/b/", "/a/b"},
      {"velune://localhost/a//", "/a/"},
      {"velune://localhost/a?b/c#d", "/a"},
      {"velune://localhost/sue%C3%B1o", "/sueño"},
      {"velune://localhost/%E2%80%94", "/\xE2\x80\x94"},
      {"velune://localhost/%ff", "/\xEF\xBF\xBD"},
      {"velune://localhost/%C3", "/\xEF\xBF\xBD"},
      {"velune://localhost/%C3%28", "/\xEF\xBF\xBD("},
      {"velune://localhost/%ED%A0%80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"velune://localhost/%F0%9F%8C%99", "/\xF0\x9F\x8C\x99"},
      {"velune://localhost/100%", "/100%"},
      {"velune://localhost/%4", "/%4"},
      {"velune://localhost/%g1", "/%g1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(asset_path_of(c.address), c.path);
  }
}

}  // namespace
}  // namespace velune
