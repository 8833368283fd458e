#include "storage_bridge.h"

#include <webkit2/webkit2.h>

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "store_worker.h"

namespace {

constexpr const char* kChannel = "veluneStorage";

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
    delete: async function (key) {
      key = text(key);
      expectDone(await send({ op: 'delete', key: key }));
      return { key: key, deleted: true };
    },
    clear: async function () {
      expectDone(await send({ op: 'clear' }));
      return { cleared: true };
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

std::unique_ptr<StoreWorker>& worker() {
  static std::unique_ptr<StoreWorker> instance;
  return instance;
}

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
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() {
    if (reply_) fail("El diario se cerró antes de responder");
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  JSCContext* context() const { return context_.get(); }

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

struct Request {
  StoreWorker::Kind kind;
  std::string key;
  std::string value;
  std::vector<std::pair<std::string, std::string>> entries;
};

// Reads a string property without going through a C string, so texts of any
// size and with any character (NUL included) arrive whole.
std::optional<std::string> string_property(JSCValue* object, const char* name) {
  g_autoptr(JSCValue) property = jsc_value_object_get_property(object, name);
  if (!property || !jsc_value_is_string(property)) return std::nullopt;
  g_autoptr(GBytes) bytes = jsc_value_to_string_as_bytes(property);
  if (!bytes) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  return std::string(data ? data : "", size);
}

// Accepts only {op: "get"|"delete", key}, {op: "set", key, value} and
// {op: "clear"} with string fields; `error` tells what was wrong otherwise.
std::optional<Request> parse_request(JSCValue* message, std::string& error) {
  if (!message || !jsc_value_is_object(message) || jsc_value_is_array(message)) {
    error = "Petición al diario rechazada: se esperaba un objeto";
    return std::nullopt;
  }
  const std::optional<std::string> op = string_property(message, "op");
  struct Shape {
    std::string_view op;
    StoreWorker::Kind kind;
    bool key;
    bool value;
    bool entries = false;
  };
  static constexpr std::array<Shape, 5> kShapes{{
      {"get", StoreWorker::Kind::Get, true, false},
      {"set", StoreWorker::Kind::Set, true, true},
      {"delete", StoreWorker::Kind::Remove, true, false},
      {"clear", StoreWorker::Kind::Clear, false, false},
      {"setMany", StoreWorker::Kind::SetMany, false, false, true},
  }};
  const Shape* shape = nullptr;
  for (const Shape& candidate : kShapes) {
    if (op && *op == candidate.op) shape = &candidate;
  }
  if (!shape) {
    error = "Petición al diario rechazada: «op» debe ser get, set, delete, clear o setMany";
    return std::nullopt;
  }

  g_auto(GStrv) names = jsc_value_object_enumerate_properties(message);
  for (char** name = names; name && *name; ++name) {
    const std::string_view field = *name;
    const bool allowed = field == "op" || (field == "key" && shape->key) ||
                         (field == "value" && shape->value) ||
                         (field == "entries" && shape->entries);
    if (!allowed) {
      error = "Petición al diario rechazada: campo inesperado «" + std::string(field) + "» para " +
              std::string(shape->op);
      return std::nullopt;
    }
  }

  Request request{shape->kind, {}, {}, {}};
  if (shape->entries) {
    g_autoptr(JSCValue) list = jsc_value_object_get_property(message, "entries");
    const char* bad = "Petición al diario rechazada: «entries» debe ser una lista de pares de textos";
    if (!list || !jsc_value_is_array(list)) {
      error = bad;
      return std::nullopt;
    }
    g_autoptr(JSCValue) length = jsc_value_object_get_property(list, "length");
    const int count = jsc_value_to_int32(length);
    for (int i = 0; i < count; ++i) {
      g_autoptr(JSCValue) pair = jsc_value_object_get_property_at_index(list, guint(i));
      if (!pair || !jsc_value_is_array(pair)) {
        error = bad;
        return std::nullopt;
      }
      std::optional<std::string> key = string_property(pair, "0");
      std::optional<std::string> value = string_property(pair, "1");
      if (!key || !value) {
        error = bad;
        return std::nullopt;
      }
      request.entries.emplace_back(std::move(*key), std::move(*value));
    }
  }
  if (shape->key) {
    std::optional<std::string> key = string_property(message, "key");
    if (!key) {
      error = "Petición al diario rechazada: «key» debe ser un texto";
      return std::nullopt;
    }
    request.key = std::move(*key);
  }
  if (shape->value) {
    std::optional<std::string> value = string_property(message, "value");
    if (!value) {
      error = "Petición al diario rechazada: «value» debe ser un texto";
      return std::nullopt;
    }
    request.value = std::move(*value);
  }
  return request;
}

JSCValue* new_string_value(JSCContext* context, std::string text) {
  // The reply takes the text without another copy of a possibly large value.
  auto* owned = new std::string(std::move(text));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
      owned);
  return jsc_value_new_string_from_bytes(context, bytes);
}

gboolean storage_message_cb(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer) {
  // WebKitScriptMessageReply has no context of its own; the message's
  // context is the one its reply value must be built in.
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));

  std::string error;
  std::optional<Request> request = parse_request(message, error);
  if (!request) {
    g_warning("veluneStorage: %s", error.c_str());
    pending->fail(error);
    return TRUE;
  }
  StoreWorker* store = worker().get();
  if (!store) {
    pending->fail("El diario ya está cerrado: la operación no se realizó");
    return TRUE;
  }

  const StoreWorker::Kind kind = request->kind;
  auto done = [pending, kind](StoreResult result) {
    if (!result.ok()) {
      pending->fail(result.error());
      return;
    }
    g_autoptr(JSCValue) value = nullptr;
    if (kind != StoreWorker::Kind::Get)
      value = jsc_value_new_boolean(pending->context(), TRUE);
    else if (std::optional<std::string> text = result.take_value())
      value = new_string_value(pending->context(), std::move(*text));
    else
      value = jsc_value_new_null(pending->context());
    pending->answer(value);
  };
  switch (kind) {
    case StoreWorker::Kind::Get:
      store->get(std::move(request->key), std::move(done));
      break;
    case StoreWorker::Kind::Set:
      store->set(std::move(request->key), std::move(request->value), std::move(done));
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
  }
  return TRUE;
}

}  // namespace

void storage_bridge_install(WebKitUserContentManager* manager, std::string database_path) {
  if (!worker()) worker() = std::make_unique<StoreWorker>(std::move(database_path));

  if (!webkit_user_content_manager_register_script_message_handler_with_reply(manager, kChannel,
                                                                              nullptr)) {
    g_critical(
        "storage_bridge_install: the message channel '%s' is already registered on "
        "this content manager; window.storage will not be defined twice",
        kChannel);
    return;
  }
  g_signal_connect(manager, "script-message-with-reply-received::veluneStorage",
                   G_CALLBACK(storage_message_cb), nullptr);

  WebKitUserScript* script =
      webkit_user_script_new(kPageScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

void storage_bridge_shutdown() {
  if (std::unique_ptr<StoreWorker> store = std::move(worker())) store->shutdown();
}
