#pragma once

// A seeded FNV-1a hash over the asset keys. The build step searches for a
// seed that sends every key to its own slot, so a lookup is one hash, one
// slot read and one key comparison.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velune {

constexpr uint32_t perfect_hash_slot(std::string_view key, uint32_t seed, uint32_t table_size) {
  uint32_t h = 2166136261u ^ seed;
  for (unsigned char c : key) {
    h ^= c;
    h *= 16777619u;
  }
  h ^= h >> 15;
  return h % table_size;
}

struct PerfectHash {
  uint32_t seed;
  uint32_t table_size;
};

inline std::optional<PerfectHash> find_perfect_hash(const std::vector<std::string_view>& keys) {
  for (uint32_t size = uint32_t(keys.size()); size <= keys.size() * 4; ++size) {
    for (uint32_t seed = 0; seed < 200000; ++seed) {
      std::vector<bool> used(size, false);
      bool clash = false;
      for (auto key : keys) {
        const uint32_t slot = perfect_hash_slot(key, seed, size);
        if (used[slot]) {
          clash = true;
          break;
        }
        used[slot] = true;
      }
      if (!clash) return PerfectHash{seed, size};
    }
  }
  return std::nullopt;
}

}  // namespace velune
