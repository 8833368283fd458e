#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velune {

// One packed document: its key (the path from the page root, starting with
// "/") and its bytes compressed with Brotli.
struct AssetEntry {
  std::string_view key;
  const uint8_t* data;
  size_t size;
  size_t raw_size;
};

class AssetTable {
 public:
  virtual ~AssetTable() = default;
  virtual const AssetEntry* find(std::string_view key) const = 0;
  virtual std::span<const AssetEntry> entries() const = 0;
};

// Decompresses an entry. Returns false and sets `error` when the bytes are
// not a valid Brotli stream of the recorded size.
bool decompress_asset(const AssetEntry& entry, std::string& out, std::string& error);

}  // namespace velune
