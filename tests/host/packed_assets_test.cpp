#include "shell/packed_assets.h"

#include <gtest/gtest.h>

#include <set>

#include "shell/asset_request.h"

namespace velune {
namespace {

TEST(PackedAssets, HoldsExactlyThePageDocuments) {
  const PackedAssets assets;
  const std::set<std::string> expected = {
      "/index.html",   "/privacidad.html",    "/condiciones.html",
      "/icon-512.png", "/nudo192.png",        "/content/diccionario.json",
      "/js/data.js",   "/js/storage.js",      "/js/editor.js",
      "/js/diario.js", "/js/sidebar.js",      "/js/diccionario.js",
      "/js/audios.js", "/js/ensenanzas.js",   "/js/nubaria.js",
      "/js/app.js",    "/js/ensenanzas-ui.js", "/js/ajustes.js",
      "/fonts/OFL.txt",
      "/fonts/cormorant-garamond-500.woff2", "/fonts/cormorant-garamond-600.woff2",
      "/fonts/cormorant-garamond-500-italic.woff2",
      "/fonts/spectral-400.woff2", "/fonts/spectral-500.woff2", "/fonts/spectral-400-italic.woff2",
      "/fonts/inter-400.woff2", "/fonts/inter-500.woff2", "/fonts/inter-600.woff2"};
  std::set<std::string> keys;
  for (const auto& entry : assets.entries()) keys.insert(std::string(entry.key));
  EXPECT_EQ(keys, expected);

  for (const auto& key : expected) {
    const AssetEntry* entry = assets.find(key);
    ASSERT_NE(entry, nullptr) << key;
    std::string body, error;
    EXPECT_TRUE(decompress_asset(*entry, body, error)) << error;
    EXPECT_EQ(body.size(), entry->raw_size);
  }
  for (const char* absent : {"", "/", "index.html", "/INDEX.HTML", "/js", "/index.htm"})
    EXPECT_EQ(assets.find(absent), nullptr) << absent;
}

TEST(PackedAssets, ServesEachDocumentUnderItsMediaType) {
  const PackedAssets assets;
  const struct {
    const char* address;
    const char* media_type;
  } cases[] = {
      {"velune://localhost/index.html", "text/html"},
      {"velune://localhost/condiciones", "text/html"},
      {"velune://localhost/nudo192.png", "image/png"},
      {"velune://localhost/icon-512.png", "image/png"},
      {"velune://localhost/content/diccionario.json", "application/json"},
      {"velune://localhost/js/ensenanzas-ui.js", "text/javascript"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(answer_asset_request(assets, c.address).media_type, c.media_type) << c.address;
}

TEST(PackedAssets, CarriesOneSourceHashPerScript) {
  const auto& hashes = script_source_hashes();
  ASSERT_EQ(hashes.size(), 12u);
  for (const auto& hash : hashes) {
    EXPECT_EQ(hash.size(), 53u) << hash;
    EXPECT_EQ(hash.rfind("'sha256-", 0), 0u) << hash;
    EXPECT_EQ(hash.back(), '\'');
  }
}

TEST(PackedAssets, WindowIconIsDecodedRgba) {
  const auto icon = window_icon_rgba();
  ASSERT_EQ(icon.size(), 512u * 512u * 4u);
  bool any_opaque = false;
  for (size_t i = 3; i < icon.size() && !any_opaque; i += 4) any_opaque = icon[i] == 255;
  EXPECT_TRUE(any_opaque);
}

}  // namespace
}  // namespace velune
