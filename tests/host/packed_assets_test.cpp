/*
 * Checks the packed page documents against the list the packer read, their decompression, the
 * media type each is served under and the decoded window icon. The expected key set comes from the
 * file named by VELUNE_PACKED_FILES, so that list and the packed set must agree exactly.
 */
#include "shell/packed_assets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "config.h"
#include "shell/asset_request.h"

namespace velune {
namespace {

TEST(PackedAssets, HoldsExactlyThePageDocuments) {
  const PackedAssets assets;
  // The list the packer read.
  std::set<std::string> expected;
  std::ifstream list(VELUNE_PACKED_FILES);
  ASSERT_TRUE(list) << VELUNE_PACKED_FILES;
  for (std::string line; std::getline(list, line);)
    if (!line.empty() && line[0] != '#') expected.insert("/" + line);
  // Keeps an empty or truncated list from making the set comparison pass trivially.
  ASSERT_GT(expected.size(), 20u);
  std::set<std::string> keys;
  for (const auto& entry : assets.entries()) keys.insert(std::string(entry.key));
  EXPECT_EQ(keys, expected);

  for (const auto& key : expected) {
    const AssetEntry* entry = assets.find(key);
    ASSERT_NE(entry, nullptr) << key;
    std::string body, error;
    EXPECT_TRUE(decompress_asset(*entry, body, error)) << error;
    // The decompressed length must equal the recorded raw size, which catches a cut-off or
    // mismatched entry.
    EXPECT_EQ(body.size(), entry->raw_size);
  }
  // Lookup is exact: the empty key, a bare slash, a name without its leading slash, another letter
  // case, a directory prefix and a shortened name all find nothing.
  for (const char* absent : {"", "/", "index.html", "/INDEX.HTML", "/js", "/index.htm"})
    EXPECT_EQ(assets.find(absent), nullptr) << absent;
}

// The window is titled before its page loads; the page's own title, which
// WebKit and the window list show afterwards, must be the same words.
TEST(PackedAssets, TheEntryDocumentIsTitledLikeTheWindow) {
  const PackedAssets assets;
  // The bare origin with a trailing slash must be answered with the entry document, whose body is
  // searched for the window's title.
  const Result<AssetResponse> entry = answer_asset_request(assets, "velune://localhost/");
  ASSERT_TRUE(entry.ok()) << entry.error().text;
  EXPECT_NE(entry.value().body.find(std::string("<title>") + config::kMainWindow.title + "</title>"),
            std::string::npos);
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
      {"velune://localhost/css/estadisticas.css", "text/css"},
      {"velune://localhost/content/nubaria.json", "application/json"},
      {"velune://localhost/css/frame.css", "text/css"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(answer_asset_request(assets, c.address).value().media_type, c.media_type) << c.address;
}

TEST(PackedAssets, WindowIconIsDecodedRgba) {
  const auto icon = window_icon_rgba();
  // 512 by 512 pixels at four bytes each gives 1,048,576 bytes.
  ASSERT_EQ(icon.size(), 512u * 512u * 4u);
  bool any_opaque = false;
  // Alpha is every fourth byte starting at index 3; the loop stops at the first fully opaque
  // pixel, so a decode that is transparent everywhere fails.
  for (size_t i = 3; i < icon.size() && !any_opaque; i += 4) any_opaque = icon[i] == 255;
  EXPECT_TRUE(any_opaque);
}

}  // namespace
}  // namespace velune
