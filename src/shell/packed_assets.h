#pragma once

// The page as compiled into the executable; the definitions are generated
// at build time from web/ by tools/pack_assets.

#include <cstdint>
#include <span>
#include <string>

#include "shell/asset_table.h"
#include "shell/perfect_hash.h"

namespace velune {

class PackedAssets final : public AssetTable {
 public:
  const AssetEntry* find(std::string_view key) const override;
  std::span<const AssetEntry> entries() const override;
};

// The window icon: 512 x 512 RGBA rows from the top.
std::span<const uint8_t> window_icon_rgba();

}  // namespace velune
