// JSON the host writes, all of it through json-glib.
#pragma once

#include <json-glib/json-glib.h>

#include <string>
#include <string_view>

namespace velune {

// A JSON string literal for `text`; bytes that are not UTF-8 become U+FFFD.
std::string json_quote(std::string_view text);

// Adds a string member to the object `builder` is building; bytes that are
// not UTF-8 become U+FFFD.
void json_add_text(JsonBuilder* builder, const char* name, std::string_view text);

// {"name": "text"}: an object of one string member.
std::string json_object_with(const char* name, std::string_view text);

// The compact JSON text of `node`.
std::string json_node_text(JsonNode* node);

// The compact JSON text of what `builder` built.
std::string json_text(JsonBuilder* builder);

}  // namespace velune
