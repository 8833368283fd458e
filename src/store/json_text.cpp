/*
 * Builds JSON text through json-glib: each string is first made valid UTF-8 with
 * g_utf8_make_valid, then set on a value node or a builder member, and nodes or a builder's root
 * are written compactly (FALSE asks for no pretty-printing).
 */
#include "store/json_text.h"

namespace velune {

std::string json_node_text(JsonNode* node) {
  g_autofree gchar* text = json_to_string(node, FALSE);
  // A null result from json_to_string is answered with the JSON literal null rather than an empty
  // string.
  return text ? text : "null";
}

std::string json_quote(std::string_view text) {
  g_autofree gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  g_autoptr(JsonNode) node = json_node_new(JSON_NODE_VALUE);
  json_node_set_string(node, valid);
  return json_node_text(node);
}

void json_add_text(JsonBuilder* builder, const char* name, std::string_view text) {
  g_autofree gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  json_builder_set_member_name(builder, name);
  json_builder_add_string_value(builder, valid);
}

std::string json_object_with(const char* name, std::string_view text) {
  g_autoptr(JsonBuilder) builder = json_builder_new();
  json_builder_begin_object(builder);
  json_add_text(builder, name, text);
  json_builder_end_object(builder);
  return json_text(builder);
}

std::string json_text(JsonBuilder* builder) {
  // A builder with no completed root gives null here, and the answer is then "null".
  g_autoptr(JsonNode) root = json_builder_get_root(builder);
  return root ? json_node_text(root) : "null";
}

}  // namespace velune
