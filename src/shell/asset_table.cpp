/*
 * Inflates a packed asset's Brotli bytes into a string of exactly its recorded size.
 */
#include "shell/asset_table.h"

#include <brotli/decode.h>

namespace velune {

bool decompress_asset(const AssetEntry& entry, std::string& out, std::string& error) {
  out.assign(entry.raw_size, '\0');
  size_t size = entry.raw_size;
  const auto result = BrotliDecoderDecompress(entry.size, entry.data, &size,
                                              reinterpret_cast<uint8_t*>(out.data()));
  // A stream that decodes to fewer bytes than raw_size also fails.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != entry.raw_size) {
    error = "cannot decompress " + std::string(entry.key);
    out.clear();
    return false;
  }
  return true;
}

}  // namespace velune
