// The journal store's operations, each declared once: its name on the
// page's message channel, the fields its message carries, how its answer
// goes back to the page, and what it does to the store. The parser, the
// worker, the bridge's dispatch and the page's `window.storage` are all
// read from this table.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/journal_store.h"

namespace velune {

struct StoreRequest;

// What the page receives when an operation succeeds.
enum class StoreAnswer {
  Text,  // the stored text, or null when the key is absent
  List,  // {value, rows}: rows null for a key kept as one text; null when absent
  Part,  // a List with {start, total}: where the part begins, the whole list's length
  Done,  // true
  Json,  // the store's JSON text, parsed
};

struct StoreOperation {
  std::string_view name;
  // "key" when the message names a stored key.
  std::string_view key_field;
  // The one other text the message carries ("value", "part", "reason" or "name"),
  // read into StoreRequest::value.
  std::string_view text_field;
  // A list's changes: "put", "texts", and an optional "order" or "drop"
  // and "place"; "stage", "slice" and "commit" for a save in slices.
  bool list_fields;
  // "entries": pairs of texts.
  bool entries_field;
  StoreAnswer answer;
  // True when it changes what the journal holds, so the folder sync is told.
  bool changes_journal;
  StoreResult (*run)(JournalStore& store, const StoreRequest& request);
};

struct StoreRequest {
  const StoreOperation* operation = nullptr;
  // Work of the host itself on the store's thread (the folder sync), run
  // instead of `operation` when set.
  std::function<StoreResult(JournalStore&)> task;
  std::string key;
  std::string value;
  ListPatch patch;
  std::vector<std::pair<std::string, std::string>> entries;
};

std::span<const StoreOperation> store_operations();
// Null for a name that is not an operation.
const StoreOperation* find_store_operation(std::string_view name);
// "get, getList, … o restoreSnapshot", for a refusal that lists them.
std::string store_operation_names();
// The names as a JSON array, written into the page's script.
std::string store_operation_names_json();

// A request made in the host itself (tests, tools): `op` must be a name of
// the table.
StoreRequest make_store_request(std::string_view op, std::string key = {},
                                std::string value = {});

}  // namespace velune
