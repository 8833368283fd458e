// Minisign public keys and signatures (Ed25519), and their verification.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "update/result.h"

namespace velune::update {

using KeyId = std::array<uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;  // "ED": the signed message is the BLAKE2b-512 of the file
  KeyId key_id{};
  std::array<uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<uint8_t, 64> global_signature{};  // over `signature` and the trusted comment
};

// Accepts the public-key file (a comment line, then the key line), that file
// encoded in Base64 (as the build settings hold it), or the key line alone.
Result<PublicKey> parse_public_key(std::string_view text);

// Accepts the signature file (four lines) or that file encoded in Base64, as
// update manifests usually carry it.
Result<Signature> parse_signature(std::string_view text);

// The key id as minisign prints it: 16 upper-case hexadecimal digits.
std::string key_id_text(const KeyId& id);

// Checks `data` against `signature` made with `key`: the key ids first, then
// the signature of the file, then the global signature of the trusted comment.
Result<Done> verify_signature(const PublicKey& key, const Signature& signature,
                              const uint8_t* data, size_t size);

// Parses both texts and verifies.
Result<Done> verify_signature(std::string_view public_key, std::string_view signature,
                              const uint8_t* data, size_t size);

// The same for the file at `path`, read a piece at a time (an old-style
// signature, which covers the file itself, maps it instead).
Result<Done> verify_file_signature(std::string_view public_key, std::string_view signature,
                                   const std::string& path);

}  // namespace velune::update
