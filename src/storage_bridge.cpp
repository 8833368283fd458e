/*
 * Connects the page's window.storage object to a StoreWorker over the "veluneStorage"
 * script-message channel. storage_bridge_install creates the single process-wide worker, registers
 * the reply-capable channel and its handler, and injects the page script that defines
 * window.storage at document start. Each page call posts a message. storage_message_cb parses it
 * into a StoreRequest and passes it, with a completion callback, to the matching worker method;
 * that callback turns the StoreResult into a JavaScript value or an error on the held reply.
 * storage_bridge_shutdown empties the worker slot, and from then on every request is refused with
 * an error.
 */
#include "storage_bridge.h"

#include <malloc.h>
#include <webkit2/webkit2.h>

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "store_request.h"
#include "store_worker.h"

namespace {

// The page script (handlers.veluneStorage) and the signal detail in storage_bridge_install each
// spell this name out themselves, so all three must change together.
constexpr const char* kChannel = "veluneStorage";
// A reply whose text exceeds 8 MiB (8,388,608 bytes) is followed by malloc_trim, which returns
// freed heap pages to the system.
constexpr size_t kLargeReply = 8u * 1024 * 1024;

// Defines window.storage before any page script runs. The channel's
// postMessage is captured here so later page code cannot swap it, keys and
// values are turned into text at call time (the message is posted before the
// first await), and every failure becomes an Error carrying the host's text.
// A lone UTF-16 surrogate would silently cut the text short on its way to
// the host, so such code units become U+FFFD first; the record a call
// fulfils with carries the text as stored.
constexpr const char* kPageScript = R"JS((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.veluneStorage;
  if (!channel || typeof channel.postMessage !== 'function') return;
  var post = channel.postMessage.bind(channel);
  var wellFormed = String.prototype.toWellFormed;
  var text = function (x) { return wellFormed.call(String(x)); };
  var toError = function (reason) {
    if (reason instanceof Error) return reason;
    return new Error(reason === undefined ? 'El diario no respondió' : String(reason));
  };
  var send = async function (message) {
    try {
      return await post(message);
    } catch (reason) {
      throw toError(reason);
    }
  };
  var expectDone = function (answer) {
    if (answer !== true) throw new Error('El diario no confirmó la operación');
  };
  var api = {
    get: async function (key) {
      key = text(key);
      var value = await send({ op: 'get', key: key });
      if (value === null) return null;
      if (typeof value !== 'string') throw new Error('El diario devolvió un valor no válido');
      return { key: key, value: value };
    },
    set: async function (key, value) {
      key = text(key);
      value = text(value);
      expectDone(await send({ op: 'set', key: key, value: value }));
      return { key: key, value: value };
    },
    // A list kept as rows: the whole text and the row ids in order (null
    // for a key stored as one plain text).
    getList: async function (key) {
      key = text(key);
      var answer = await send({ op: 'getList', key: key });
      if (answer === null) return null;
      if (!answer || typeof answer.value !== 'string' ||
          (answer.rows !== null && typeof answer.rows !== 'string'))
        throw new Error('El diario devolvió un valor no válido');
      var rows = answer.rows === null ? null : answer.rows === '' ? [] : answer.rows.split(',');
      return { key: key, value: answer.value, rows: rows };
    },
    // Writes the records that changed, as [row, JSON text] pairs, and the
    // complete order of rows when it changed.
    setList: async function (key, put, order) {
      key = text(key);
      // JSON text never holds an unescaped line feed, so it can join them.
      var rows = [], texts = [];
      for (var i = 0; i < put.length; i++) {
        rows.push(String(put[i][0]));
        texts.push(String(put[i][1]));
      }
      var message = { op: 'setList', key: key, put: text(rows.join(',')), texts: text(texts.join('\n')) };
      if (order !== null && order !== undefined) message.order = Array.prototype.join.call(order, ',');
      expectDone(await send(message));
      return { key: key };
    },
    delete: async function (key) {
      key = text(key);
      expectDone(await send({ op: 'delete', key: key }));
      return { key: key, deleted: true };
    },
    clear: async function () {
      expectDone(await send({ op: 'clear' }));
      return { cleared: true };
    },
    // How the journal opened: {state: 'ok' | 'setAside' | 'unusable',
    // journal, aside, reason}.
    status: async function () {
      return await send({ op: 'status' });
    },
    // Copies the text stored under `key`, exactly as stored, into a file of
    // its own; gives {path}.
    setAside: async function (key) {
      key = text(key);
      return await send({ op: 'setAside', key: key });
    },
    // A copy of the whole journal: reason 'importacion' or 'perfil'. Gives
    // the snapshot's {name, date, reason, dreams}.
    snapshot: async function (reason) {
      return await send({ op: 'snapshot', reason: text(reason) });
    },
    listSnapshots: async function () {
      return await send({ op: 'listSnapshots' });
    },
    // Puts the journal back as the named snapshot holds it, after taking a
    // snapshot of the present one; gives {undo: that snapshot}.
    restoreSnapshot: async function (name) {
      return await send({ op: 'restoreSnapshot', name: text(name) });
    },
    // Several keys in one transaction: on disk, all of them change or none.
    setMany: async function (entries) {
      var pairs = [];
      for (var i = 0; i < entries.length; i++) pairs.push([text(entries[i][0]), text(entries[i][1])]);
      expectDone(await send({ op: 'setMany', entries: pairs }));
      return { count: pairs.length };
    }
  };
  Object.defineProperty(window, 'storage', {
    value: Object.freeze(api), writable: false, configurable: false, enumerable: true
  });
})();)JS";

// A function-local static, so the slot exists on first use. It is null before install and after
// shutdown, and the message handler checks for that.
std::unique_ptr<StoreWorker>& worker() {
  static std::unique_ptr<StoreWorker> instance;
  return instance;
}

// Lets a unique_ptr release the reference that PendingReply's constructor took on the reply.
struct ReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const {
    webkit_script_message_reply_unref(reply);
  }
};

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Holds a page request's reply until it is answered, and answers it exactly
// once. If it is dropped unanswered the page gets an error rather than the
// silent `undefined` WebKit would send.
class PendingReply {
 public:
  // Takes its own reference on both the reply and the context, because the handler's pointers are
  // only borrowed and the answer may come after the handler returns.
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  // If the last shared_ptr holder drops this before answer or fail, the page's promise is still
  // rejected with this message.
  ~PendingReply() {
    if (reply_) fail("El diario se cerró antes de responder");
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  JSCContext* context() const { return context_.get(); }

  // Both answer and fail reset reply_, so only the first of them reaches the page; later calls and
  // the destructor do nothing.
  void answer(JSCValue* value) {
    if (!reply_) return;
    webkit_script_message_reply_return_value(reply_.get(), value);
    reply_.reset();
  }

  void fail(const std::string& message) {
    if (!reply_) return;
    webkit_script_message_reply_return_error_message(reply_.get(), message.c_str());
    reply_.reset();
  }

 private:
  std::unique_ptr<WebKitScriptMessageReply, ReplyUnref> reply_;
  std::unique_ptr<JSCContext, ObjectUnref> context_;
};

// The GBytes points straight into a heap string, and its free function deletes that string. The
// text therefore lives exactly as long as the last reference to the bytes.
JSCValue* new_string_value(JSCContext* context, std::string text) {
  // The reply takes the text without another copy of a possibly large value.
  auto* owned = new std::string(std::move(text));
  // g_autoptr drops this function's reference once the JS string is built; any reference the JS
  // value keeps holds the string alive.
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
      owned);
  return jsc_value_new_string_from_bytes(context, bytes);
}

// Always returns TRUE, which tells WebKit the reply is kept (inside PendingReply) and answered
// later, even after this handler has returned.
gboolean storage_message_cb(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer) {
  // WebKitScriptMessageReply has no context of its own; the message's
  // context is the one its reply value must be built in.
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));

  std::string error;
  // On a malformed message, the same text is logged and sent to the page, whose toError turns it
  // into an Error.
  std::optional<StoreRequest> request = parse_store_request(message, error);
  if (!request) {
    g_warning("veluneStorage: %s", error.c_str());
    pending->fail(error);
    return TRUE;
  }
  // Non-null only between storage_bridge_install and storage_bridge_shutdown.
  StoreWorker* store = worker().get();
  if (!store) {
    pending->fail("El diario ya está cerrado: la operación no se realizó");
    return TRUE;
  }

  // kind is copied out because the request's fields are moved into the worker call below, while
  // the callback still needs kind to choose the reply's shape.
  const StoreWorker::Kind kind = request->kind;
  auto done = [pending, kind](StoreResult result) {
    if (!result.ok()) {
      pending->fail(result.error());
      return;
    }
    JSCContext* context = pending->context();
    // Measured before take_value moves the text out, so the trim check below sees the original
    // length.
    const size_t size = result.value() ? result.value()->size() : 0;
    g_autoptr(JSCValue) value = nullptr;
    // For kinds that answer JSON, the result text is parsed as JSON; an absent value parses from
    // "null".
    if (StoreWorker::answers_json(kind)) {
      value = jsc_value_new_from_json(context, result.value() ? result.value()->c_str() : "null");
    } else if (kind != StoreWorker::Kind::Get && kind != StoreWorker::Kind::GetList) {
      value = jsc_value_new_boolean(context, TRUE);
    } else if (!result.value()) {
      value = jsc_value_new_null(context);
    } else if (kind == StoreWorker::Kind::Get) {
      // take_value moves the text out, so new_string_value passes it on without another copy.
      value = new_string_value(context, *result.take_value());
    } else {
      // {value, rows}: rows is null for a key stored as one plain text.
      value = jsc_value_new_object(context, nullptr, nullptr);
      // The rows text holds row ids joined by commas; the page splits it and reads '' as an empty
      // list.
      g_autoptr(JSCValue) rows = result.rows() ? new_string_value(context, *result.rows())
                                               : jsc_value_new_null(context);
      g_autoptr(JSCValue) text = new_string_value(context, *result.take_value());
      jsc_value_object_set_property(value, "value", text);
      jsc_value_object_set_property(value, "rows", rows);
    }
    pending->answer(value);
    // The page now holds its own copy of a large list; give back ours.
    if (size > kLargeReply) malloc_trim(0);
  };
  // Each case moves only the request fields its kind uses. Snapshot carries its reason in value,
  // and RestoreSnapshot carries its name there. The callback's captured shared_ptr keeps the reply
  // alive until the worker calls it.
  switch (kind) {
    case StoreWorker::Kind::Get:
      store->get(std::move(request->key), std::move(done));
      break;
    case StoreWorker::Kind::GetList:
      store->get_list(std::move(request->key), std::move(done));
      break;
    case StoreWorker::Kind::Set:
      store->set(std::move(request->key), std::move(request->value), std::move(done));
      break;
    case StoreWorker::Kind::SetList:
      store->set_list(std::move(request->key), std::move(request->patch), std::move(done));
      break;
    case StoreWorker::Kind::Remove:
      store->remove(std::move(request->key), std::move(done));
      break;
    case StoreWorker::Kind::Clear:
      store->clear(std::move(done));
      break;
    case StoreWorker::Kind::SetMany:
      store->set_many(std::move(request->entries), std::move(done));
      break;
    case StoreWorker::Kind::Status:
      store->status(std::move(done));
      break;
    case StoreWorker::Kind::SetAside:
      store->set_aside(std::move(request->key), std::move(done));
      break;
    case StoreWorker::Kind::Snapshot:
      store->snapshot(std::move(request->value), std::move(done));
      break;
    case StoreWorker::Kind::ListSnapshots:
      store->list_snapshots(std::move(done));
      break;
    case StoreWorker::Kind::RestoreSnapshot:
      store->restore_snapshot(std::move(request->value), std::move(done));
      break;
  }
  return TRUE;
}

}  // namespace

void storage_bridge_install(WebKitUserContentManager* manager, std::string database_path) {
  // Only the first install creates the worker; later calls keep it and ignore their database_path.
  if (!worker()) worker() = std::make_unique<StoreWorker>(std::move(database_path));

  // A null world name registers the channel in the default script world, the one the injected
  // script below runs in.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(manager, kChannel,
                                                                              nullptr)) {
    g_critical(
        "storage_bridge_install: the message channel '%s' is already registered on "
        "this content manager; window.storage will not be defined twice",
        kChannel);
    return;
  }
  // Connected only after registration succeeds, so a repeated install returns above and never
  // connects the handler twice.
  g_signal_connect(manager, "script-message-with-reply-received::veluneStorage",
                   G_CALLBACK(storage_message_cb), nullptr);

  // Top frame only, at document start, so window.storage is defined and frozen before any page
  // script can run or replace it.
  WebKitUserScript* script =
      webkit_user_script_new(kPageScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  // Adding the script gives the manager its own reference; the unref below drops the one taken at
  // creation.
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

void storage_bridge_shutdown() {
  // Moving the worker out empties the slot first, so requests arriving afterwards are refused
  // rather than handed to a closing worker. The worker is destroyed when the if statement ends.
  if (std::unique_ptr<StoreWorker> store = std::move(worker())) store->shutdown();
}
