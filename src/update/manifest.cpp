/*
 * Reads an update manifest body into a ManifestReading: excessive size, bad JSON syntax or a root
 * that is not an object make it unreadable, while missing or mistyped members make it invalid,
 * each with a Spanish message. The top level gives version and the optional notes and pub_date;
 * url and signature come from the top level when there is no "platforms" member, otherwise from
 * the first entry found under the keys given, which platform_keys builds most specific first from
 * running_os and running_arch.
 */
#include "update/manifest.h"

#include <glib.h>
#include <json-glib/json-glib.h>

namespace velune::update {

namespace {

ManifestReading unreadable(std::string error) {
  ManifestReading reading;
  reading.status = ManifestReading::Status::unreadable;
  reading.error = std::move(error);
  return reading;
}

ManifestReading invalid(std::string error) {
  ManifestReading reading;
  reading.status = ManifestReading::Status::invalid;
  reading.error = std::move(error);
  return reading;
}

// True only for a JSON string value; numbers, booleans, null, arrays, objects and a missing member
// give false.
bool is_string(JsonObject* object, const char* member) {
  JsonNode* node = json_object_get_member(object, member);
  return node && JSON_NODE_HOLDS_VALUE(node) && json_node_get_value_type(node) == G_TYPE_STRING;
}

// Reads an optional text member into `out`; false when it is there but not text.
bool optional_string(JsonObject* object, const char* member, std::string& out) {
  JsonNode* node = json_object_get_member(object, member);
  // Absent and null both count as not given, and out keeps what it held.
  if (!node || JSON_NODE_HOLDS_NULL(node)) return true;
  if (!is_string(object, member)) return false;
  out = json_node_get_string(node);
  return true;
}

}  // namespace

// Most specific first: "linux", "x86_64" and deb give {"linux-x86_64-deb", "linux-x86_64"}; an
// unknown kind gives only "linux-x86_64".
std::vector<std::string> platform_keys(std::string_view os, std::string_view arch,
                                       PackageKind kind) {
  const std::string base = std::string(os) + "-" + std::string(arch);
  switch (kind) {
    case PackageKind::deb:
      return {base + "-deb", base};
    case PackageKind::appimage:
      return {base + "-appimage", base};
    case PackageKind::unknown:
      break;
  }
  return {base};
}

std::string_view running_os() { return "linux"; }

// Chosen at compile time from the target's predefined macros; the name becomes part of every
// platform key.
std::string_view running_arch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "i686";
#elif defined(__arm__)
  return "armv7";
#else
  return "unknown";
#endif
}

ManifestReading read_manifest(std::string_view body, const std::vector<std::string>& keys) {
  // Checked before any parsing, so an oversized body never reaches the parser.
  if (body.size() > kMaxManifestBytes)
    return unreadable("el manifiesto es demasiado grande (" + std::to_string(body.size()) +
                      " bytes)");
  g_autoptr(JsonParser) parser = json_parser_new_immutable();
  g_autoptr(GError) error = nullptr;
  if (!json_parser_load_from_data(parser, body.data(), static_cast<gssize>(body.size()), &error))
    return unreadable(std::string("el manifiesto no es JSON válido: ") + error->message);
  JsonNode* root = json_parser_get_root(parser);
  if (!root || !JSON_NODE_HOLDS_OBJECT(root))
    return unreadable("el manifiesto no es un objeto JSON");
  JsonObject* object = json_node_get_object(root);

  Manifest manifest;
  // A missing version and a version that is not text get separate messages.
  if (!json_object_has_member(object, "version"))
    return invalid("al manifiesto le falta «version»");
  if (!is_string(object, "version")) return invalid("«version» del manifiesto no es un texto");
  manifest.version = json_object_get_string_member(object, "version");
  if (!optional_string(object, "notes", manifest.notes))
    return invalid("«notes» del manifiesto no es un texto");
  if (!optional_string(object, "pub_date", manifest.pub_date))
    return invalid("«pub_date» del manifiesto no es un texto");
  // An empty or absent date is accepted; a given one must be readable by GLib's ISO 8601 parser,
  // with no default time zone supplied.
  if (!manifest.pub_date.empty()) {
    g_autoptr(GDateTime) date = g_date_time_new_from_iso8601(manifest.pub_date.c_str(), nullptr);
    if (!date)
      return invalid("«pub_date» del manifiesto no es una fecha legible: " + manifest.pub_date);
  }

  JsonObject* entry = object;
  std::string where = "el manifiesto";
  // Without "platforms" the top-level object itself must carry url and signature, and platform_key
  // is left unset.
  if (JsonNode* platforms = json_object_get_member(object, "platforms")) {
    if (!JSON_NODE_HOLDS_OBJECT(platforms))
      return invalid("«platforms» del manifiesto no es un objeto");
    JsonObject* table = json_node_get_object(platforms);
    entry = nullptr;
    // Keys are tried in order and the first present one wins; a present key whose value is not an
    // object is an error, not a reason to try the next key.
    for (const std::string& key : keys) {
      if (JsonNode* candidate = json_object_get_member(table, key.c_str())) {
        if (!JSON_NODE_HOLDS_OBJECT(candidate))
          return invalid("la entrada «" + key + "» de «platforms» no es un objeto");
        entry = json_node_get_object(candidate);
        manifest.platform_key = key;
        where = "la entrada «" + key + "»";
        break;
      }
    }
    // No key matched: the message lists every key tried, e.g. keys a and b give «a», «b».
    if (!entry) {
      std::string names;
      for (const std::string& key : keys) names += (names.empty() ? "«" : ", «") + key + "»";
      return invalid("el manifiesto no ofrece esta plataforma (se buscó " + names + ")");
    }
  }
  // Both are required text members of whichever object was chosen; with a platforms table,
  // top-level url and signature are ignored.
  for (const char* member : {"url", "signature"}) {
    if (!json_object_has_member(entry, member))
      return invalid("falta «" + std::string(member) + "» en " + where);
    if (!is_string(entry, member))
      return invalid("«" + std::string(member) + "» en " + where + " no es un texto");
  }
  manifest.url = json_object_get_string_member(entry, "url");
  manifest.signature = json_object_get_string_member(entry, "signature");
  // Empty strings pass the type check and are refused here.
  if (manifest.url.empty()) return invalid("«url» en " + where + " está vacío");
  if (manifest.signature.empty()) return invalid("«signature» en " + where + " está vacía");

  ManifestReading reading;
  reading.status = ManifestReading::Status::ok;
  reading.manifest = std::move(manifest);
  return reading;
}

}  // namespace velune::update
