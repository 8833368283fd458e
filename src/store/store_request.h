// Checks a message the page posted to the journal store and turns it into a
// request. Needs only JavaScriptCore, so it is tested without a display.
#pragma once

#include <jsc/jsc.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/journal_store.h"
#include "store/store_worker.h"

namespace velune {

struct StoreRequest {
  StoreWorker::Kind kind;
  std::string key;
  std::string value;
  ListPatch patch;
  std::vector<std::pair<std::string, std::string>> entries;
};

// The largest text one message may carry in a single field, in UTF-8 bytes
// and in UTF-16 units alike: far above a journal of 100,000 dreams (about
// 160 MB of JSON). The page's wrapper refuses a longer text before posting.
inline constexpr size_t kMaxStoreText = 256u * 1024 * 1024;

// Accepts exactly these shapes, with texts for keys and values:
//   {op: "get" | "getList" | "delete", key}
//   {op: "getListPart", key, part: "END,COUNT"}  (part in `value`)
//   {op: "set", key, value}
//   {op: "setList", key, put: "row,row,...", texts: "text\ntext...",
//    order?: "row,row,..." | null}
//   {op: "setMany", entries: [[key, value], ...]}
//   {op: "clear"}
//   {op: "status"} | {op: "listSnapshots"}
//   {op: "setAside", key}
//   {op: "snapshot", reason}            (reason in `value`)
//   {op: "restoreSnapshot", name}       (name in `value`)
// Anything else is refused and `error` says, in Spanish, what was wrong. The
// message comes from the untrusted web process: nothing in it is assumed.
std::optional<StoreRequest> parse_store_request(JSCValue* message, std::string& error);

}  // namespace velune
