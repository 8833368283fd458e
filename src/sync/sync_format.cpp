/*
 * Turns the sync folder's JSON files into Version, DeviceInfo and ProfileInfo values and back, and
 * decides which version of a record wins. Every parser first passes the text through the same
 * size, UTF-8 and nesting checks, then checks the shape for its kind. On failure it sets `why` to
 * the message to show and gives nothing; entry files instead skip and count each bad entry.
 * merge_versions applies the format's merge rule to the versions read for one record, and the
 * naming helpers derive file and folder names that every computer computes alike. The history and
 * hash helpers give the compact texts that the engine's own database keeps.
 */
#include "sync/sync_format.h"

#include "store/json_text.h"

#include <glib.h>
#include <json-glib/json-glib.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace velune::sync {

namespace {

// JSON numbers the page can hold exactly.
constexpr long long kMaxSafeInteger = 9007199254740991LL;
// Upper bounds on a dream id and on a symbol, person or reference name; a longer text is refused
// as if it were missing, not cut short.
constexpr size_t kMaxIdText = 256;
constexpr size_t kMaxNameText = 1000;

// Records are cleaned of these names at any depth, and settings keys equal to one of them are
// refused.
bool is_unsafe_member(std::string_view name) {
  return name == "__proto__" || name == "constructor" || name == "prototype";
}

// Refuses nesting deeper than kMaxDepth before a recursive parser sees it.
bool depth_fits(std::string_view text) {
  // Counts open brackets outside strings. A backslash inside a string skips the next character, so
  // an escaped quote does not end the string: in {"a":"\"[["} the brackets are string text and the
  // depth peaks at 1.
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxDepth) return false;
    } else if (c == '}' || c == ']') {
      // Only the upper bound is enforced; stray closers can push the count below zero, and the
      // JSON parser then rejects the text.
      --depth;
    }
  }
  return true;
}

// Lets Node own exactly one reference to a parsed node and drop it with json_node_unref.
struct NodeFree {
  void operator()(JsonNode* node) const { json_node_unref(node); }
};
using Node = std::unique_ptr<JsonNode, NodeFree>;

// The checks run cheapest first: size, so an oversized text is never scanned, then UTF-8, then
// depth, and only then the recursive parser.
Node parse(std::string_view text, size_t limit, std::string& why) {
  if (text.size() > limit) {
    why = "el archivo es demasiado grande";
    return nullptr;
  }
  if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
    why = "el archivo no es texto UTF-8";
    return nullptr;
  }
  if (!depth_fits(text)) {
    why = "el archivo anida demasiados niveles";
    return nullptr;
  }
  // The root belongs to the parser, which g_autoptr frees on return; hence the copy below.
  g_autoptr(JsonParser) parser = json_parser_new_immutable();
  if (!json_parser_load_from_data(parser, text.data(), gssize(text.size()), nullptr)) {
    why = "el archivo no es JSON válido";
    return nullptr;
  }
  JsonNode* root = json_parser_get_root(parser);
  if (!root) {
    why = "el archivo está vacío";
    return nullptr;
  }
  // The caller owns this copy, independent of the parser.
  return Node(json_node_copy(root));
}

// A deep copy without members that would reach an object's prototype.
JsonNode* cleaned(JsonNode* node) {
  // Gives a new node that the caller owns. Objects and arrays are rebuilt recursively, plain
  // values are copied, and only object member names are filtered.
  switch (json_node_get_node_type(node)) {
    case JSON_NODE_OBJECT: {
      JsonObject* in = json_node_get_object(node);
      JsonObject* out = json_object_new();
      GList* members = json_object_get_members(in);
      for (GList* m = members; m; m = m->next) {
        const char* name = static_cast<const char*>(m->data);
        if (is_unsafe_member(name)) continue;
        // json_object_set_member takes over the reference that the recursive call returns.
        json_object_set_member(out, name, cleaned(json_object_get_member(in, name)));
      }
      // Frees only the list; the member names still belong to `in`.
      g_list_free(members);
      JsonNode* result = json_node_new(JSON_NODE_OBJECT);
      json_node_take_object(result, out);
      return result;
    }
    case JSON_NODE_ARRAY: {
      JsonArray* in = json_node_get_array(node);
      JsonArray* out = json_array_sized_new(json_array_get_length(in));
      for (guint i = 0; i < json_array_get_length(in); ++i)
        json_array_add_element(out, cleaned(json_array_get_element(in, i)));
      JsonNode* result = json_node_new(JSON_NODE_ARRAY);
      json_node_take_array(result, out);
      return result;
    }
    default:
      return json_node_copy(node);
  }
}

// A borrowed pointer into `object`, or null when the member is absent.
JsonNode* member(JsonObject* object, const char* name) {
  return json_object_has_member(object, name) ? json_object_get_member(object, name) : nullptr;
}

// Gives nothing when the member is absent, not a string (null included), or longer than `limit`
// bytes. An empty string passes, so callers that need text check for emptiness themselves.
std::optional<std::string> text_member(JsonObject* object, const char* name, size_t limit) {
  JsonNode* node = member(object, name);
  if (!node || !JSON_NODE_HOLDS_VALUE(node) || json_node_get_value_type(node) != G_TYPE_STRING)
    return std::nullopt;
  std::string text = json_node_get_string(node);
  if (text.size() > limit) return std::nullopt;
  return text;
}

// A whole number of milliseconds the page can hold; 0 < value.
std::optional<long long> time_member(JsonObject* object, const char* name) {
  // Only integers qualify: json-glib reads a number with a fraction or exponent as a double, which
  // fails the G_TYPE_INT64 test. 0, negative times and 9007199254740992 are all refused.
  JsonNode* node = member(object, name);
  if (!node || !JSON_NODE_HOLDS_VALUE(node) || json_node_get_value_type(node) != G_TYPE_INT64)
    return std::nullopt;
  const long long value = json_node_get_int(node);
  if (value <= 0 || value > kMaxSafeInteger) return std::nullopt;
  return value;
}

// "base": a list of stamps, nearest first.
std::vector<Stamp> history_member(JsonObject* object, const char* name, bool& bad) {
  std::vector<Stamp> history;
  JsonNode* node = member(object, name);
  if (!node || JSON_NODE_HOLDS_NULL(node)) return history;
  if (!JSON_NODE_HOLDS_ARRAY(node) || json_array_get_length(json_node_get_array(node)) > 4 * kMaxHistory) {
    bad = true;
    return history;
  }
  JsonArray* list = json_node_get_array(node);
  for (guint i = 0; i < json_array_get_length(list); ++i) {
    JsonNode* item = json_array_get_element(list, i);
    // A single malformed stamp marks the whole base as bad and drops the stamps already read.
    if (!JSON_NODE_HOLDS_OBJECT(item)) {
      bad = true;
      return {};
    }
    JsonObject* stamp = json_node_get_object(item);
    const auto at = time_member(stamp, "updated_at");
    const auto device = text_member(stamp, "device", 64);
    if (!at || !device || !is_plain_id(*device)) {
      bad = true;
      return {};
    }
    if (history.size() < kMaxHistory) history.push_back({*at, *device});
  }
  return history;
}

// Reads the members every version carries: updated_at, device, base,
// deleted_at and record. `record_ok` checks and cleans the record.
template <typename RecordCheck>
std::optional<Version> read_version(JsonObject* object, std::string item, RecordCheck record_ok,
                                    std::string& why) {
  // Checks run in order: the stamp, then "base", then the deletion, then the record. A present
  // "deleted_at" returns early without looking at "record", so a version carrying both reads as a
  // deletion with an empty record.
  Version version;
  version.item = std::move(item);
  const auto at = time_member(object, "updated_at");
  const auto device = text_member(object, "device", 64);
  if (!at || !device || !is_plain_id(*device)) {
    why = "falta «updated_at» o «device», o no son válidos";
    return std::nullopt;
  }
  version.stamp = {*at, *device};
  bool bad_base = false;
  version.history = history_member(object, "base", bad_base);
  if (bad_base) {
    why = "«base» no es válido";
    return std::nullopt;
  }
  // The deletion time is only validated, never stored; on writing, add_version repeats the stamp's
  // time as "deleted_at".
  if (JsonNode* deleted = member(object, "deleted_at")) {
    const auto when = time_member(object, "deleted_at");
    if (!when || JSON_NODE_HOLDS_NULL(deleted)) {
      why = "«deleted_at» no es válido";
      return std::nullopt;
    }
    version.deleted = true;
    return version;
  }
  JsonNode* record = member(object, "record");
  if (!record) {
    why = "falta «record»";
    return std::nullopt;
  }
  // The checker gives the cleaned record text, or nothing when the record's shape is wrong or its
  // own identity differs from `item`.
  std::optional<std::string> text = record_ok(record, version.item);
  if (!text) {
    why = "«record» no tiene la forma de un registro de Velune";
    return std::nullopt;
  }
  version.record = std::move(*text);
  return version;
}

bool is_string_node(JsonNode* node) {
  return node && JSON_NODE_HOLDS_VALUE(node) && json_node_get_value_type(node) == G_TYPE_STRING;
}

// True when the member is absent or a string; null fails.
bool optional_text(JsonObject* object, const char* name) {
  JsonNode* node = member(object, name);
  return !node || is_string_node(node);
}

// True when the member is absent or an array whose elements are all strings; an empty array
// passes.
bool optional_texts(JsonObject* object, const char* name) {
  JsonNode* node = member(object, name);
  if (!node) return true;
  if (!JSON_NODE_HOLDS_ARRAY(node)) return false;
  JsonArray* list = json_node_get_array(node);
  for (guint i = 0; i < json_array_get_length(list); ++i)
    if (!is_string_node(json_array_get_element(list, i))) return false;
  return true;
}

// "2026-03-31": a night as the intentions name it.
bool is_night(std::string_view text) {
  // Checks only the shape, four digits, dash, two, dash, two; month and day values are not
  // range-checked.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!g_ascii_isdigit(text[i])) return false;
  return true;
}

// Checks a record node of `kind` and gives its cleaned text; `item` is set
// from it when empty, and must match it otherwise.
std::optional<std::string> record_of(JsonNode* node, Kind kind, std::string& item) {
  // Any JSON value is accepted for a setting; it is only cleaned. Every other kind needs an
  // object.
  if (kind == Kind::Settings) {
    Node clean(cleaned(node));
    return json_node_text(clean.get());
  }
  if (!JSON_NODE_HOLDS_OBJECT(node)) return std::nullopt;
  Node clean(cleaned(node));
  JsonObject* object = json_node_get_object(clean.get());
  std::string identity;
  // A dream needs a non-empty id. The listed members must be absent, strings or string arrays, and
  // other members pass untouched.
  if (kind == Kind::Dreams) {
    const auto id = text_member(object, "id", kMaxIdText);
    if (!id || id->empty()) return std::nullopt;
    for (const char* name : {"title", "body", "date"})
      if (!optional_text(object, name)) return std::nullopt;
    for (const char* name : {"syms", "personajes"})
      if (!optional_texts(object, name)) return std::nullopt;
    identity = *id;
  } else if (kind == Kind::Intentions) {
    // { fecha, texto, estado }: the night it belongs to, the exercise
    // chosen, and null, "ok" or "fail".
    const auto night = text_member(object, "fecha", 10);
    // "fecha" must be night-shaped and "texto" must be present as a string. "estado" may be
    // absent, null, "ok" or "fail".
    if (!night || !is_night(*night) || !optional_text(object, "texto") ||
        !member(object, "texto"))
      return std::nullopt;
    if (JsonNode* state = member(object, "estado"); state && !JSON_NODE_HOLDS_NULL(state)) {
      if (!is_string_node(state)) return std::nullopt;
      const std::string value = json_node_get_string(state);
      if (value != "ok" && value != "fail") return std::nullopt;
    }
    identity = *night;
  } else {
    // Symbols and people are named by "name", the reference by "termino". The identity is the
    // lowercased name, so a record named "Luna" belongs to key "luna".
    const auto name = text_member(object, kind == Kind::Reference ? "termino" : "name", kMaxNameText);
    if (!name) return std::nullopt;
    identity = entry_item(*name);
    // An entry whose name is blank is no entry the screens show.
    if (std::all_of(identity.begin(), identity.end(), [](unsigned char c) { return g_ascii_isspace(c); }))
      return std::nullopt;
  }
  // An empty `item` (clean_record's case) is filled from the record. Otherwise it must match: an
  // entry with key "sol" whose record is named "Luna" is refused.
  if (item.empty())
    item = identity;
  else if (item != identity)
    return std::nullopt;
  // The text of the cleaned copy, so prototype-reaching members never get past this point.
  return json_node_text(clean.get());
}

void add_stamp(JsonBuilder* json, const Stamp& stamp) {
  json_builder_begin_object(json);
  json_builder_set_member_name(json, "updated_at");
  json_builder_add_int_value(json, stamp.at);
  json_builder_set_member_name(json, "device");
  json_builder_add_string_value(json, stamp.device.c_str());
  json_builder_end_object(json);
}

// Embeds a stored record text as a JSON value, not as a string; text that does not parse is
// written as null.
void add_raw(JsonBuilder* json, const std::string& text) {
  g_autoptr(JsonParser) parser = json_parser_new_immutable();
  if (json_parser_load_from_data(parser, text.data(), gssize(text.size()), nullptr) &&
      json_parser_get_root(parser))
    json_builder_add_value(json, json_node_copy(json_parser_get_root(parser)));
  else
    json_builder_add_null_value(json);
}

// The members every version writes; `item_member` names its identity.
void add_version(JsonBuilder* json, const char* item_member, const Version& version) {
  // The mirror of read_version: identity, stamp, "base" only when non-empty, then either
  // "deleted_at" or "record".
  json_builder_set_member_name(json, item_member);
  json_builder_add_string_value(json, version.item.c_str());
  json_builder_set_member_name(json, "updated_at");
  json_builder_add_int_value(json, version.stamp.at);
  json_builder_set_member_name(json, "device");
  json_builder_add_string_value(json, version.stamp.device.c_str());
  if (!version.history.empty()) {
    json_builder_set_member_name(json, "base");
    json_builder_begin_array(json);
    for (const Stamp& stamp : version.history) add_stamp(json, stamp);
    json_builder_end_array(json);
  }
  if (version.deleted) {
    json_builder_set_member_name(json, "deleted_at");
    json_builder_add_int_value(json, version.stamp.at);
  } else {
    json_builder_set_member_name(json, "record");
    add_raw(json, version.record);
  }
}

// Pretty-printed with a one-space indent and a final newline; member order is the order the
// builder received.
std::string built(JsonBuilder* json) {
  g_autoptr(JsonNode) root = json_builder_get_root(json);
  g_autoptr(JsonGenerator) generator = json_generator_new();
  json_generator_set_pretty(generator, TRUE);
  json_generator_set_indent(generator, 1);
  json_generator_set_root(generator, root);
  gsize length = 0;
  g_autofree gchar* text = json_generator_to_data(generator, &length);
  return std::string(text, length) + "\n";
}

// Hex SHA-256 cut to its first `length` characters; `length` must not exceed the digest's 64.
std::string hex_digest(std::string_view text, size_t length) {
  g_autofree gchar* digest =
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(text.data()),
                                  text.size());
  return std::string(digest, length);
}

}  // namespace

// These names fill the "kind" member of entry files. The empty name is reached only for a value
// outside the enum.
std::string_view kind_name(Kind kind) {
  switch (kind) {
    case Kind::Dreams:
      return "dreams";
    case Kind::Symbols:
      return "symbols";
    case Kind::People:
      return "people";
    case Kind::Reference:
      return "reference";
    case Kind::Settings:
      return "settings";
    case Kind::Intentions:
      return "intentions";
  }
  return "";
}

// Ties in time fall to the device id compared byte by byte, so any two different stamps have a
// strict order and each computer picks the same winner: {5, "b"} beats {5, "a"}.
bool later(const Stamp& a, const Stamp& b) {
  if (a.at != b.at) return a.at > b.at;
  return a.device > b.device;
}

// Callers pass at least one version, since the winner is indexed unconditionally.
Merged merge_versions(std::vector<Version> versions) {
  // The same version read twice (the folder's file and the journal's copy)
  // counts once.
  std::vector<Version> distinct;
  // Duplicates are found by stamp alone; of two versions with one stamp, the first read is kept.
  for (Version& v : versions) {
    const bool seen = std::any_of(distinct.begin(), distinct.end(),
                                  [&](const Version& d) { return d.stamp == v.stamp; });
    if (!seen) distinct.push_back(std::move(v));
  }
  // A version another one was made from was replaced on purpose: only the
  // rest compete.
  std::vector<Version> heads;
  // A version named in another's history is left out of the competition.
  for (const Version& v : distinct) {
    const bool replaced = std::any_of(distinct.begin(), distinct.end(), [&](const Version& other) {
      return &other != &v &&
             std::find(other.history.begin(), other.history.end(), v.stamp) != other.history.end();
    });
    if (!replaced) heads.push_back(v);
  }
  // When every version is named by another, the bases form a cycle, and all distinct versions
  // compete instead.
  if (heads.empty()) heads = distinct;
  // Example: A {10, a}, B {12, b} with base [A], C {11, c}. A is replaced, so B and C are heads. B
  // wins, and C is a loser unless it is deleted or has B's record.
  size_t best = 0;
  for (size_t i = 1; i < heads.size(); ++i)
    if (later(heads[i].stamp, heads[best].stamp)) best = i;
  Merged merged;
  merged.winner = heads[best];
  for (size_t i = 0; i < heads.size(); ++i) {
    // Deleted heads never become losers. A live head with the winner's record is no conflict
    // unless the winner is a deletion, in which case every live head is kept as a loser.
    if (i == best || heads[i].deleted) continue;
    if (!merged.winner.deleted && heads[i].record == merged.winner.record) continue;
    merged.losers.push_back(heads[i]);
  }
  return merged;
}

// 1 to 64 ASCII letters and digits, with '-' and '_' allowed after the first character: "a-1"
// passes, "-a", "a b" and "ñ" do not.
bool is_plain_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum && (i == 0 || (c != '-' && c != '_'))) return false;
  }
  return true;
}

// Example: the id "a b" has a space, so its file is "x-" followed by 40 hex digits of its SHA-256.
// The plain id "a-1" is its own file name.
std::string dream_file_id(std::string_view dream_id) {
  // A name made from another id starts with "x-", which no plain id the
  // page makes does, and cannot be told from nothing but a hash.
  if (is_plain_id(dream_id) && dream_id.substr(0, 2) != "x-") return std::string(dream_id);
  return "x-" + hex_digest(dream_id, 40);
}

// A fixed prefix joined to the name, hashed to 32 hex digits, so each computer derives the same
// folder for one profile name.
std::string profile_folder_id(std::string_view profile_name) {
  return hex_digest(std::string("velune-profile\n").append(profile_name), 32);
}

// Lowercases by Unicode rules, not ASCII only; a null result from GLib gives an empty key.
std::string entry_item(std::string_view name) {
  g_autofree gchar* lower = g_utf8_strdown(name.data(), gssize(name.size()));
  return lower ? lower : "";
}

// Names starting with '.' or '~', names not ending in ".json" and the bare ".json" stay
// unclassified. A plain stem must hold no dot, which leaves out temporary and other dotted names.
FolderName classify_name(std::string_view name) {
  FolderName result;
  constexpr std::string_view kJson = ".json";
  if (name.empty() || name[0] == '.' || name[0] == '~' || name.size() <= kJson.size() ||
      name.substr(name.size() - kJson.size()) != kJson)
    return result;
  const std::string_view stem = name.substr(0, name.size() - kJson.size());
  constexpr std::string_view kMark = ".sync-conflict-";
  // The last mark counts. For "luna.sync-conflict-12345678-123456-AB1.json" the tail is
  // "12345678-123456-AB1": 8 digits, dash, 6 digits, dash, plain device "AB1". The copy belongs to
  // "luna.json".
  const size_t mark = stem.rfind(kMark);
  if (mark == std::string_view::npos) {
    // A dotted stem without the mark is left as constructed, so it is ignored.
    if (stem.find('.') != std::string_view::npos) return result;
    result.type = FolderName::Type::Json;
    result.file = std::string(name);
    return result;
  }
  // <date 8 digits>-<time 6 digits>-<device>
  const std::string_view tail = stem.substr(mark + kMark.size());
  const std::string_view base = stem.substr(0, mark);
  bool ok = tail.size() > 16 && tail[8] == '-' && tail[15] == '-' && !base.empty() &&
            base.find('.') == std::string_view::npos;
  for (size_t i = 0; ok && i < 15; ++i)
    if (i != 8 && !(tail[i] >= '0' && tail[i] <= '9')) ok = false;
  if (ok && !is_plain_id(tail.substr(16))) ok = false;
  if (!ok) return result;
  result.type = FolderName::Type::ConflictCopy;
  result.file = std::string(base) + std::string(kJson);
  return result;
}

// The file name must be what dream_file_id derives from the "id" inside, so a copy saved under
// another name is refused.
std::optional<Version> parse_dream_file(std::string_view text, std::string_view file_id,
                                        std::string& why) {
  Node root = parse(text, kMaxDreamFile, why);
  if (!root) return std::nullopt;
  if (!JSON_NODE_HOLDS_OBJECT(root.get())) {
    why = "el archivo no es un sueño";
    return std::nullopt;
  }
  JsonObject* object = json_node_get_object(root.get());
  const auto id = text_member(object, "id", kMaxIdText);
  if (!id || id->empty() || dream_file_id(*id) != file_id) {
    why = "el nombre del archivo no corresponde al «id» del sueño";
    return std::nullopt;
  }
  return read_version(
      object, *id,
      [](JsonNode* record, const std::string& item) {
        std::string identity = item;
        return record_of(record, Kind::Dreams, identity);
      },
      why);
}

// Failures of the whole file give nothing. A bad entry only raises `bad_entries` and the rest are
// still read. The file's "kind" member is not checked.
std::optional<std::vector<Version>> parse_entries_file(std::string_view text, Kind kind,
                                                       int& bad_entries, std::string& why) {
  bad_entries = 0;
  Node root = parse(text, kMaxEntriesFile, why);
  if (!root) return std::nullopt;
  JsonNode* list = JSON_NODE_HOLDS_OBJECT(root.get())
                       ? member(json_node_get_object(root.get()), "entries")
                       : nullptr;
  if (!list || !JSON_NODE_HOLDS_ARRAY(list)) {
    why = "falta la lista «entries»";
    return std::nullopt;
  }
  std::vector<Version> entries;
  JsonArray* array = json_node_get_array(list);
  for (guint i = 0; i < json_array_get_length(array); ++i) {
    JsonNode* node = json_array_get_element(array, i);
    if (!JSON_NODE_HOLDS_OBJECT(node)) {
      ++bad_entries;
      continue;
    }
    JsonObject* entry = json_node_get_object(node);
    // Settings keys may be any non-empty text except the prototype names. Other keys must already
    // be lowercase: "luna" passes, "Luna" counts as bad.
    const auto key = text_member(entry, "key", kMaxNameText);
    if (!key || key->empty() || (kind == Kind::Settings && (is_unsafe_member(*key))) ||
        (kind != Kind::Settings && entry_item(*key) != *key)) {
      ++bad_entries;
      continue;
    }
    std::string entry_why;
    auto version = read_version(
        entry, *key,
        [kind](JsonNode* record, const std::string& item) {
          std::string identity = item;
          return record_of(record, kind, identity);
        },
        entry_why);
    if (!version) {
      ++bad_entries;
      continue;
    }
    entries.push_back(std::move(*version));
  }
  return entries;
}

// The "id" inside must equal the file's name; the name may be at most 200 bytes and "last_seen"
// must be a valid time.
std::optional<DeviceInfo> parse_device_file(std::string_view text, std::string_view file_id,
                                            std::string& why) {
  Node root = parse(text, kMaxSmallFile, why);
  if (!root) return std::nullopt;
  if (!JSON_NODE_HOLDS_OBJECT(root.get())) {
    why = "el archivo no describe un equipo";
    return std::nullopt;
  }
  JsonObject* object = json_node_get_object(root.get());
  DeviceInfo device;
  const auto id = text_member(object, "id", 64);
  const auto name = text_member(object, "name", 200);
  const auto seen = time_member(object, "last_seen");
  if (!id || *id != file_id || !name || !seen) {
    why = "el archivo no describe un equipo";
    return std::nullopt;
  }
  return DeviceInfo{*id, *name, *seen};
}

// A present "deleted_at" makes the file a tombstone and any "updated_at" is ignored. With neither
// member, the stamp stays as ProfileInfo starts it and no device is required.
std::optional<ProfileInfo> parse_profile_file(std::string_view text, std::string& why) {
  Node root = parse(text, kMaxSmallFile, why);
  if (!root) return std::nullopt;
  JsonObject* object = JSON_NODE_HOLDS_OBJECT(root.get()) ? json_node_get_object(root.get()) : nullptr;
  const auto name = object ? text_member(object, "name", 200) : std::nullopt;
  if (!name || name->empty()) {
    why = "el archivo no describe un perfil";
    return std::nullopt;
  }
  ProfileInfo info;
  info.name = *name;
  const bool deleted = member(object, "deleted_at") != nullptr;
  const char* time_name = deleted ? "deleted_at" : "updated_at";
  if (deleted || member(object, "updated_at")) {
    const auto at = time_member(object, time_name);
    const auto device = text_member(object, "device", 64);
    if (!at || !device || !is_plain_id(*device)) {
      why = std::string("«") + time_name + "» o «device» no son válidos";
      return std::nullopt;
    }
    info.deleted = deleted;
    info.stamp = {*at, *device};
  }
  return info;
}

// Gives nothing when the folder can be used. A missing marker format, a version that is not an
// integer of at least 1, or a version above kFormatVersion each give a message.
std::optional<std::string> check_marker(std::string_view text) {
  std::string why;
  Node root = parse(text, kMaxSmallFile, why);
  if (!root) return "«velune-sync.json»: " + why;
  JsonObject* object = JSON_NODE_HOLDS_OBJECT(root.get()) ? json_node_get_object(root.get()) : nullptr;
  const auto format = object ? text_member(object, "format", 64) : std::nullopt;
  if (!format || *format != kFormatName)
    return std::string("«velune-sync.json» no es de una carpeta de sincronización de Velune");
  JsonNode* version = member(object, "version");
  if (!version || !JSON_NODE_HOLDS_VALUE(version) ||
      json_node_get_value_type(version) != G_TYPE_INT64 || json_node_get_int(version) < 1)
    return std::string("«velune-sync.json» no dice la versión del formato");
  if (json_node_get_int(version) > kFormatVersion)
    return std::string(
        "la carpeta usa un formato más reciente; actualiza Velune en este equipo para "
        "sincronizar con ella");
  return std::nullopt;
}

// Cleans a record taken from the journal: the size limit follows the kind, and `item` is cleared
// and then set from the record's own identity.
std::optional<std::string> clean_record(std::string_view json, Kind kind, std::string& item) {
  std::string why;
  Node root = parse(json, kind == Kind::Dreams ? kMaxDreamFile : kMaxEntriesFile, why);
  if (!root) return std::nullopt;
  item.clear();
  return record_of(root.get(), kind, item);
}

// One object with "id" as the identity member, in the order add_version writes.
std::string dream_file_text(const Version& version) {
  g_autoptr(JsonBuilder) json = json_builder_new();
  json_builder_begin_object(json);
  add_version(json, "id", version);
  json_builder_end_object(json);
  return built(json);
}

// The entries are written in the order given. "kind" is written for readers, while
// parse_entries_file does not check it.
std::string entries_file_text(Kind kind, const std::vector<Version>& entries) {
  g_autoptr(JsonBuilder) json = json_builder_new();
  json_builder_begin_object(json);
  json_builder_set_member_name(json, "kind");
  json_builder_add_string_value(json, std::string(kind_name(kind)).c_str());
  json_builder_set_member_name(json, "entries");
  json_builder_begin_array(json);
  for (const Version& entry : entries) {
    json_builder_begin_object(json);
    add_version(json, "key", entry);
    json_builder_end_object(json);
  }
  json_builder_end_array(json);
  json_builder_end_object(json);
  return built(json);
}

std::string device_file_text(const DeviceInfo& device) {
  g_autoptr(JsonBuilder) json = json_builder_new();
  json_builder_begin_object(json);
  json_builder_set_member_name(json, "id");
  json_builder_add_string_value(json, device.id.c_str());
  json_builder_set_member_name(json, "name");
  json_builder_add_string_value(json, device.name.c_str());
  json_builder_set_member_name(json, "last_seen");
  json_builder_add_int_value(json, device.last_seen);
  json_builder_end_object(json);
  return built(json);
}

// Writes a ProfileInfo holding only the name; the overload below writes a stamp only when its time
// is above zero.
std::string profile_file_text(std::string_view name) {
  ProfileInfo info;
  info.name = name;
  return profile_file_text(info);
}

std::string profile_file_text(const ProfileInfo& profile) {
  g_autoptr(JsonBuilder) json = json_builder_new();
  json_builder_begin_object(json);
  json_builder_set_member_name(json, "name");
  json_builder_add_string_value(json, profile.name.c_str());
  // With no positive time the file holds only "name", which parse_profile_file reads back as a
  // profile without a stamp.
  if (profile.stamp.at > 0) {
    json_builder_set_member_name(json, profile.deleted ? "deleted_at" : "updated_at");
    json_builder_add_int_value(json, profile.stamp.at);
    json_builder_set_member_name(json, "device");
    json_builder_add_string_value(json, profile.stamp.device.c_str());
  }
  json_builder_end_object(json);
  return built(json);
}

// The counterpart of check_marker: the format name and the current kFormatVersion.
std::string marker_text() {
  g_autoptr(JsonBuilder) json = json_builder_new();
  json_builder_begin_object(json);
  json_builder_set_member_name(json, "format");
  json_builder_add_string_value(json, std::string(kFormatName).c_str());
  json_builder_set_member_name(json, "version");
  json_builder_add_int_value(json, kFormatVersion);
  json_builder_end_object(json);
  return built(json);
}

// Its text restates the rules the parsers and merge_versions apply, so a change to the format
// leaves it out of date unless it is edited too.
std::string readme_text() {
  return R"(# Carpeta de sincronización de Velune

Velune escribe en esta carpeta tu diario de sueños, registro a registro, para
que otro equipo con Velune lo lea y junte con el suyo. Una herramienta de
sincronización de carpetas (Syncthing o cualquier otra) es la que lleva la
carpeta de un equipo a otro; usa solo una para esta carpeta. Velune nunca pone
aquí su base de datos.

Los textos son JSON en UTF-8. Todas las horas son milisegundos desde el
1 de enero de 1970 en UTC, según el reloj del equipo que hizo el cambio.

## Archivos

- `velune-sync.json`: el nombre del formato y su versión:
  `{"format": "velune-sync", "version": 1}`.
- `devices/<equipo>.json`: un archivo por instalación de Velune: `id` (un
  identificador al azar, el mismo que el nombre del archivo), `name` (un
  nombre que puedas leer) y `last_seen` (la última vez que escribió aquí).
- `profiles/<perfil>/profile.json`: el nombre del perfil (`name`). La carpeta
  del perfil se llama igual en todos los equipos: se obtiene de su nombre.
  Cuando el perfil se borra en un equipo, el archivo pasa a ser su «lápida»:
  lleva además `deleted_at` (cuándo se borró) y `device` (qué equipo lo
  borró); los archivos de sus sueños se quedan como estaban. Si después se
  vuelve a usar el perfil en otro equipo, el archivo lleva `updated_at` (cuándo
  volvió) y `device` en lugar de `deleted_at`.
- `profiles/<perfil>/dreams/<sueño>.json`: un sueño. El nombre del archivo es
  el `id` del sueño (o, si ese id tiene caracteres que no valen para un nombre
  de archivo, uno que empieza por `x-` hecho a partir de él). Contiene:
  - `id`: el identificador del sueño;
  - `updated_at`: cuándo se cambió por última vez;
  - `device`: el equipo que lo cambió;
  - `base` (si lo hay): las versiones de las que partió ese cambio, de la
    más cercana a la más antigua (hasta 16), cada una
    `{"updated_at": …, "device": …}`;
  - `record`: el sueño tal como lo guarda Velune (título, fecha, texto…);
  - `deleted_at`: solo cuando se borró. Un sueño borrado queda como esta
    «lápida», sin `record`; el archivo no se elimina nunca.
- `profiles/<perfil>/symbols.json`, `people.json` y `reference.json`: los
  símbolos, los personajes y el diccionario personal; y `settings.json`: los
  ajustes del perfil. Cada uno lleva una lista `entries` con una entrada por
  elemento: `key` (el nombre en minúsculas, o el nombre del ajuste),
  `updated_at`, `device`, `base`, y `record` o `deleted_at` como en un sueño.
- `intentions.json`: las intenciones de la noche, que comparten todos los
  perfiles. Lleva una lista `entries` como la de los símbolos, con una entrada
  por noche: `key` es la fecha de la noche (`2026-03-31`) y `record` la
  intención: `fecha` (la misma fecha), `texto` (el ejercicio elegido) y
  `estado` (`null` hasta que se marca, luego `"ok"` o `"fail"`).

## Cómo se juntan los cambios

Cada sueño y cada entrada (también cada noche de las intenciones) se juntan
por separado. Gana la versión más reciente
según `(updated_at, device)`, salvo que otra se hiciera a partir de ella
(la nombra en su `base`): entonces la sustituye a propósito. La versión que pierde sin haber
sido sustituida a propósito no se pierde: aparece en la lista «Conflictos» de
Ajustes, donde puedes leer las dos y quedarte con cualquiera. Un cambio hecho
después de borrar un sueño lo devuelve; un borrado hecho después del último
cambio lo quita.

Con los perfiles pasa igual. Un equipo que lee la lápida de un perfil lo borra
también, salvo que en él se cambiara algo del perfil después del borrado:
entonces el perfil vuelve, con todos sus sueños, en todos los equipos. Antes de
borrar un perfil por una lápida, Velune guarda una copia automática del diario
de ese equipo. El perfil que está abierto en un equipo no se borra mientras
sigue abierto: se borra cuando se cambia a otro (si para entonces nadie lo
cambió). El perfil Principal no se borra nunca.

Las copias de conflicto que crean las herramientas de sincronización
(`<nombre>.sync-conflict-<fecha>-<hora>-<equipo>.json`) se leen como versiones
del mismo registro, se juntan igual y después se eliminan. Los archivos
temporales de esas herramientas, y los de Velune (que terminan en
`.velune-tmp`), se ignoran.

Velune escribe cada archivo con un nombre temporal y luego lo renombra, y solo
cuando algo cambió de verdad. Un archivo que no tiene esta forma se salta (y se
avisa en Ajustes): nunca detiene el resto.
)";
}

// The history of a change made from `base`: base first, then the older stamps, capped at
// kMaxHistory. Base A over [B, C] gives [A, B, C].
std::vector<Stamp> history_after(const Stamp& base, const std::vector<Stamp>& before) {
  std::vector<Stamp> history{base};
  for (const Stamp& stamp : before) {
    if (history.size() == kMaxHistory) break;
    history.push_back(stamp);
  }
  return history;
}

// Example: {5, "a"}, {3, "b"} gives "5 a;3 b". Plain device ids contain neither a space nor ';',
// so the text splits back cleanly.
std::string history_text(const std::vector<Stamp>& history) {
  std::string text;
  for (const Stamp& stamp : history) {
    if (!text.empty()) text += ';';
    text += std::to_string(stamp.at) + ' ' + stamp.device;
  }
  return text;
}

// The inverse of history_text. A piece without a space is skipped, and a time that is not a number
// reads as 0 through strtoll.
std::vector<Stamp> history_from_text(std::string_view text) {
  std::vector<Stamp> history;
  while (!text.empty()) {
    // find gives npos for the last piece; min clamps it to the text's end.
    const size_t end = std::min(text.find(';'), text.size());
    const std::string_view one = text.substr(0, end);
    const size_t space = one.find(' ');
    if (space != std::string_view::npos)
      history.push_back({std::strtoll(std::string(one.substr(0, space)).c_str(), nullptr, 10),
                         std::string(one.substr(space + 1))});
    text = end < text.size() ? text.substr(end + 1) : std::string_view();
  }
  return history;
}

std::string text_hash(std::string_view text) {
  // FNV-1a: fast over a whole journal, and only ever compared with itself.
  unsigned long long hash = 1469598103934665603ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  char out[24];
  // The 16-digit hash is followed by ':' and the length in hex, so "abc" ends in ":3" and texts of
  // different lengths never give equal results.
  std::snprintf(out, sizeof out, "%016llx:%zx", hash, text.size());
  return out;
}

}  // namespace velune::sync
