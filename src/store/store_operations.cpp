/*
 * Declares the store's thirteen operations in one fixed table and offers lookups over it. Each
 * entry ties a message name and its allowed fields to an answer kind, a flag for journal changes
 * and a function that runs it on a JournalStore. The parser finds an entry by name and stores a
 * pointer to it in the request, and the worker later calls that entry's run with the same request.
 */
#include "store/store_operations.h"

#include <array>

#include "store/json_text.h"
#include "store/store_request.h"

namespace velune {

namespace {

using R = const StoreRequest&;

// The entries' order is the order of names in refusals and in the page's JSON array.
const std::array<StoreOperation, 13> kOperations{{
    {"get", "key", "", false, false, StoreAnswer::Text, false,
     [](JournalStore& s, R r) { return s.get(r.key); }},
    {"getList", "key", "", false, false, StoreAnswer::List, false,
     [](JournalStore& s, R r) { return s.get_list(r.key); }},
    {"getListPart", "key", "part", false, false, StoreAnswer::Part, false,
     [](JournalStore& s, R r) {
       ListPart part;
       // A malformed part is refused as BadRequest before the store is touched.
       if (!parse_list_part(r.value, part))
         return StoreResult::failed(
             {ErrorCode::BadRequest, std::string(kRefusedText) + "«part» debe ser «FIN,CUÁNTOS»"});
       return s.get_list_part(r.key, part);
     }},
    {"set", "key", "value", false, false, StoreAnswer::Done, true,
     [](JournalStore& s, R r) { return s.set(r.key, r.value); }},
    {"setList", "key", "", true, false, StoreAnswer::Done, true,
     [](JournalStore& s, R r) { return s.set_list(r.key, r.patch); }},
    {"setMany", "", "", false, true, StoreAnswer::Done, true,
     [](JournalStore& s, R r) { return s.set_many(r.entries); }},
    {"delete", "key", "", false, false, StoreAnswer::Done, true,
     [](JournalStore& s, R r) { return s.remove(r.key); }},
    {"clear", "", "", false, false, StoreAnswer::Done, true,
     [](JournalStore& s, R) { return s.clear(); }},
    {"status", "", "", false, false, StoreAnswer::Json, false,
     [](JournalStore& s, R) { return s.status(); }},
    {"setAside", "key", "", false, false, StoreAnswer::Json, false,
     [](JournalStore& s, R r) { return s.set_aside(r.key); }},
    {"snapshot", "", "reason", false, false, StoreAnswer::Json, false,
     [](JournalStore& s, R r) { return s.snapshot(r.value); }},
    {"listSnapshots", "", "", false, false, StoreAnswer::Json, false,
     [](JournalStore& s, R) { return s.list_snapshots(); }},
    {"restoreSnapshot", "", "name", false, false, StoreAnswer::Json, true,
     [](JournalStore& s, R r) { return s.restore_snapshot(r.value); }},
}};

}  // namespace

std::span<const StoreOperation> store_operations() { return kOperations; }

const StoreOperation* find_store_operation(std::string_view name) {
  // Names are compared exactly, so case matters.
  for (const StoreOperation& operation : kOperations)
    if (operation.name == name) return &operation;
  return nullptr;
}

std::string store_operation_names() {
  std::string names;
  for (size_t i = 0; i < kOperations.size(); ++i) {
    // For three names a, b, c this gives "a, b o c": i=1 adds ", " and i=2, the last, adds " o ".
    if (i > 0) names += i + 1 == kOperations.size() ? " o " : ", ";
    names += kOperations[i].name;
  }
  return names;
}

std::string store_operation_names_json() {
  g_autoptr(JsonBuilder) json = json_builder_new();
  json_builder_begin_array(json);
  for (const StoreOperation& operation : kOperations)
    json_builder_add_string_value(json, std::string(operation.name).c_str());
  json_builder_end_array(json);
  return json_text(json);
}

StoreRequest make_store_request(std::string_view op, std::string key, std::string value) {
  StoreRequest request;
  // Left null for a name not in the table; the worker calls through it without a check.
  request.operation = find_store_operation(op);
  request.key = std::move(key);
  request.value = std::move(value);
  return request;
}

}  // namespace velune
