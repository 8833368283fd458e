/*
 * Parses minisign public keys and signatures from their text forms and checks a buffer or a file
 * against them with libsodium's Ed25519. Text goes through trim, lines_of and decode_base64 into
 * the fixed-size fields of PublicKey and Signature. Each public parser accepts the raw file or a
 * Base64 encoding of it; keys also accept the bare key line, and the forms are told apart by the
 * untrusted-comment prefix and by length. Verification compares key ids, checks the signature over
 * the data or its BLAKE2b-512 digest, then checks the global signature over the signature bytes
 * plus the trusted comment. Every refusal is a BadSignature error with a user-facing text.
 */
#include "update/minisign.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sodium.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace velune::update {

namespace {

// The prefixes are compared byte for byte with the start of a line, so case and spacing must match
// exactly.
constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
// Refusals told from more than one place.
constexpr const char* kKeyNotBase64 = "la clave pública no está en Base64 válido";
constexpr const char* kSignatureCut = "la firma está incompleta";
constexpr const char* kNoComment = "la firma no empieza por su comentario";

// libsodium is initialised on first need; the function-local static runs sodium_init once per
// process, and a failed start stays failed for every later call.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Only newline, carriage return and space are stripped from either end; a tab or other whitespace
// stays and then fails Base64 decoding.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.remove_suffix(1);
  while (!text.empty() && (text.front() == '\n' || text.front() == '\r' || text.front() == ' '))
    text.remove_prefix(1);
  return text;
}

// Strict standard Base64 with padding: anything else gives nothing.
std::optional<std::vector<uint8_t>> decode_base64(std::string_view text) {
  // An empty text would decode to zero bytes; refusing it means no caller ever gets an empty key
  // or signature from here.
  if (text.empty()) return std::nullopt;
  // Decoded Base64 is always shorter than its text, so the text's length is a large enough buffer.
  std::vector<uint8_t> bytes(text.size());
  size_t length = 0;
  const char* end = nullptr;
  // With no ignore set, any space or newline inside stops decoding early; requiring `end` to reach
  // the last character turns such a stop into a refusal instead of a shortened result.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  // Shrinks to the bytes actually written, e.g. a 56-character key line gives 42 bytes.
  bytes.resize(length);
  return bytes;
}

// Splits on '\n' and drops one trailing '\r' per line, so CRLF files read the same; an empty text
// gives no lines, a final '\n' adds no empty last line, and blank lines in the middle are kept and
// counted.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Only the start of the first line is tested, after leading newlines and spaces are trimmed.
bool looks_like_file(std::string_view text) {
  return trim(text).substr(0, kUntrusted.size()) == kUntrusted;
}

// Turns a Base64-wrapped key or signature file back into its text; the bytes are taken as they
// are.
std::optional<std::string> decoded_file(std::string_view text) {
  const auto bytes = decode_base64(trim(text));
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// A key line decodes to 42 bytes: a two-byte algorithm tag, the 8-byte key id, then the 32-byte
// Ed25519 key. 56 Base64 characters encode exactly 42 bytes, which is why parse_public_key treats
// a 56-character text as a bare key line.
Result<PublicKey> parse_key_line(std::string_view line) {
  const auto bytes = decode_base64(trim(line));
  if (!bytes) return Result<PublicKey>::failure(Error{ErrorCode::BadSignature, kKeyNotBase64});
  if (bytes->size() != 2 + 8 + 32)
    return Result<PublicKey>::failure(Error{ErrorCode::BadSignature, "la clave pública está incompleta o tiene otro tamaño"});
  // Keys are accepted only with the "Ed" tag; the "ED" tag is handled for signatures alone.
  if (std::memcmp(bytes->data(), "Ed", 2) != 0)
    return Result<PublicKey>::failure(Error{ErrorCode::BadSignature, "la clave pública es de un algoritmo desconocido"});
  PublicKey key;
  std::memcpy(key.key_id.data(), bytes->data() + 2, 8);
  std::memcpy(key.key.data(), bytes->data() + 10, 32);
  return Result<PublicKey>::success(key);
}

Result<Signature> parse_signature_file(std::string_view text) {
  const auto lines = lines_of(trim(text));
  if (lines.empty() || lines[0].substr(0, kUntrusted.size()) != kUntrusted)
    return Result<Signature>::failure(Error{ErrorCode::BadSignature, kNoComment});
  if (lines.size() < 4 || lines[2].substr(0, kTrusted.size()) != kTrusted)
    return Result<Signature>::failure(Error{ErrorCode::BadSignature, kSignatureCut});

  const auto main = decode_base64(trim(lines[1]));
  if (!main) return Result<Signature>::failure(Error{ErrorCode::BadSignature, "la línea de la firma no está en Base64 válido"});
  // The signature line must decode to exactly 74 bytes (tag, 8-byte key id, 64-byte signature);
  // too short and too long get different messages.
  if (main->size() < 2 + 8 + 64) return Result<Signature>::failure(Error{ErrorCode::BadSignature, kSignatureCut});
  if (main->size() > 2 + 8 + 64)
    return Result<Signature>::failure(Error{ErrorCode::BadSignature, "la firma es más larga de lo que debe ser"});
  Signature signature;
  // "ED" marks a signature over the BLAKE2b-512 digest of the data, "Ed" one over the data itself;
  // any other tag is refused.
  if (std::memcmp(main->data(), "ED", 2) == 0) {
    signature.prehashed = true;
  } else if (std::memcmp(main->data(), "Ed", 2) != 0) {
    return Result<Signature>::failure(Error{ErrorCode::BadSignature, "la firma usa un algoritmo desconocido"});
  }
  std::memcpy(signature.key_id.data(), main->data() + 2, 8);
  std::memcpy(signature.signature.data(), main->data() + 10, 64);

  // The trusted comment is kept exactly as written after its prefix, because the global signature
  // covers those bytes and any change to them would make that check fail.
  signature.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  const auto global = decode_base64(trim(lines[3]));
  if (!global)
    return Result<Signature>::failure(Error{ErrorCode::BadSignature, 
        "la firma del comentario de confianza no está en Base64 válido"});
  // The global signature is a bare 64-byte Ed25519 signature, with no tag or key id.
  if (global->size() != 64)
    return Result<Signature>::failure(Error{ErrorCode::BadSignature, "la firma del comentario de confianza está incompleta"});
  std::memcpy(signature.global_signature.data(), global->data(), 64);
  return Result<Signature>::success(std::move(signature));
}

}  // namespace

// Three forms are tried in turn: text starting with the untrusted comment is the key file, a
// trimmed length of 56 is the bare key line, and anything else must be the key file in Base64.
Result<PublicKey> parse_public_key(std::string_view text) {
  std::string file;
  if (looks_like_file(text)) {
    file = std::string(text);
  } else if (trim(text).size() == 56) {
    return parse_key_line(text);
  } else {
    auto decoded = decoded_file(text);
    if (!decoded) return Result<PublicKey>::failure(Error{ErrorCode::BadSignature, kKeyNotBase64});
    file = std::move(*decoded);
    if (!looks_like_file(file))
      return Result<PublicKey>::failure(Error{ErrorCode::BadSignature, "la clave pública no tiene la forma de un archivo de clave"});
  }
  // The key is on the file's second line; anything after it is ignored.
  const auto lines = lines_of(trim(file));
  if (lines.size() < 2) return Result<PublicKey>::failure(Error{ErrorCode::BadSignature, "la clave pública está incompleta"});
  return parse_key_line(lines[1]);
}

// Unlike a key, a signature has no bare-line form: the text is either the four-line file or its
// Base64 encoding.
Result<Signature> parse_signature(std::string_view text) {
  if (trim(text).empty()) return Result<Signature>::failure(Error{ErrorCode::BadSignature, "la firma está vacía"});
  if (looks_like_file(text)) return parse_signature_file(text);
  const auto decoded = decoded_file(text);
  if (!decoded) return Result<Signature>::failure(Error{ErrorCode::BadSignature, "la firma no está en Base64 válido"});
  if (!looks_like_file(*decoded))
    return Result<Signature>::failure(Error{ErrorCode::BadSignature, kNoComment});
  return parse_signature_file(*decoded);
}

// Walks the 8 bytes from last to first, two upper-case hex digits each, so an id stored as 01 00
// 00 00 00 00 00 00 first becomes 0000000000000001.
std::string key_id_text(const KeyId& id) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  // Minisign stores the id little-endian and prints it as a number.
  for (size_t i = id.size(); i-- > 0;) {
    text += digits[id[i] >> 4];
    text += digits[id[i] & 0xf];
  }
  // As a number it has no leading zeros, which is how the signing tool
  // prints it in the key's comment line.
  const size_t first = text.find_first_not_of('0');
  // Cutting the leading zeros turns that example into 1; an id whose digits are all zero prints as
  // a single 0.
  return first == std::string::npos ? "0" : text.substr(first);
}

namespace {

// Checks the key ids, then `message` (the file, or its digest for a
// prehashed signature), then the global signature of the trusted comment.
Result<Done> verify_message(const PublicKey& key, const Signature& signature,
                            const uint8_t* message, size_t size) {
  // Comparing ids first gives a message naming both ids when the data was signed with another key,
  // instead of a bare signature mismatch.
  if (signature.key_id != key.key_id)
    return Result<Done>::failure(Error{ErrorCode::BadSignature, "la firma se hizo con otra clave (" +
                                 key_id_text(signature.key_id) + "; se esperaba " +
                                 key_id_text(key.key_id) + ")"});
  if (!sodium_ready()) return Result<Done>::failure(Error{ErrorCode::BadSignature, "no se pudo iniciar libsodium"});
  // `message` is the data itself for an "Ed" signature, or its 64-byte digest for an "ED" one.
  if (crypto_sign_verify_detached(signature.signature.data(), message, size, key.key.data()) != 0)
    return Result<Done>::failure(Error{ErrorCode::BadSignature, "la firma no corresponde al paquete"});

  // The global signature covers the 64 signature bytes followed by the trusted comment, so an
  // edited trusted comment fails here even after the data check passed.
  std::vector<uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(),
                                  global.size(), key.key.data()) != 0)
    return Result<Done>::failure(Error{ErrorCode::BadSignature, "el comentario de confianza de la firma fue alterado"});
  return Result<Done>::success({});
}

}  // namespace

Result<Done> verify_signature(const PublicKey& key, const Signature& signature,
                              const uint8_t* data, size_t size) {
  // Only a prehashed signature needs a digest; crypto_generichash with no key and BYTES_MAX (64)
  // output is BLAKE2b-512.
  if (!signature.prehashed) return verify_message(key, signature, data, size);
  if (!sodium_ready()) return Result<Done>::failure(Error{ErrorCode::BadSignature, "no se pudo iniciar libsodium"});
  std::array<uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash(digest.data(), digest.size(), data, size, nullptr, 0);
  return verify_message(key, signature, digest.data(), digest.size());
}

// Parse errors pass through unchanged, and a bad key text is reported before the signature text is
// looked at.
Result<Done> verify_signature(std::string_view public_key, std::string_view signature,
                              const uint8_t* data, size_t size) {
  const auto key = parse_public_key(public_key);
  if (!key.ok()) return Result<Done>::failure(key.error());
  const auto parsed = parse_signature(signature);
  if (!parsed.ok()) return Result<Done>::failure(parsed.error());
  return verify_signature(key.value(), parsed.value(), data, size);
}

// The two signature kinds take different paths: an "Ed" signature needs every byte at once and
// maps the file, an "ED" one streams it through BLAKE2b in 64 KiB pieces and verifies only the
// digest.
Result<Done> verify_file_signature(std::string_view public_key, std::string_view signature,
                                   const std::string& path) {
  const auto key = parse_public_key(public_key);
  if (!key.ok()) return Result<Done>::failure(key.error());
  const auto parsed = parse_signature(signature);
  if (!parsed.ok()) return Result<Done>::failure(parsed.error());
  g_autoptr(GError) error = nullptr;
  if (!parsed.value().prehashed) {
    // An old-style signature covers the whole file at once: it is mapped,
    // never copied into memory.
    g_autoptr(GMappedFile) mapped = g_mapped_file_new(path.c_str(), FALSE, &error);
    if (!mapped) return Result<Done>::failure(Error{ErrorCode::BadSignature, std::string("no se pudo leer el paquete: ") + error->message});
    // The mapping stays alive until this return completes, after verification has read it.
    return verify_signature(key.value(), parsed.value(),
                            reinterpret_cast<const uint8_t*>(g_mapped_file_get_contents(mapped)),
                            g_mapped_file_get_length(mapped));
  }
  if (!sodium_ready()) return Result<Done>::failure(Error{ErrorCode::BadSignature, "no se pudo iniciar libsodium"});
  // The descriptor is closed on both exits below, after a read error and after the last piece.
  const int fd = g_open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return Result<Done>::failure(Error{ErrorCode::BadSignature, std::string("no se pudo leer el paquete: ") + g_strerror(errno)});
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<uint8_t> chunk(64 * 1024);
  ssize_t got = 0;
  // read gives 0 only at end of file; EINTR repeats the same read and any other error stops with
  // its text.
  while ((got = read(fd, chunk.data(), chunk.size())) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // The error text is taken before close, which could change errno.
      const std::string failed = g_strerror(errno);
      close(fd);
      return Result<Done>::failure(Error{ErrorCode::BadSignature, "no se pudo leer el paquete: " + failed});
    }
    crypto_generichash_update(&state, chunk.data(), static_cast<unsigned long long>(got));
  }
  close(fd);
  std::array<uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash_final(&state, digest.data(), digest.size());
  // The digest goes straight to verify_message, because verify_signature would hash it a second
  // time.
  return verify_message(key.value(), parsed.value(), digest.data(), digest.size());
}

}  // namespace velune::update
