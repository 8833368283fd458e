/*
 * Connects the page's window.storage to the journal store's worker. storage_bridge_install creates
 * the worker and the secret token once, then installs the page script with the store's limit,
 * texts, operation names and snapshot reasons filled in. storage_bridge_attach names the view
 * whose document may use the channel. storage_message_cb checks each message's token and the shown
 * address against the gate, parses it into a StoreRequest and queues it on the worker. The
 * worker's callback then builds the answer in the message's own context. The worker, gate and
 * change callback are file-wide state; after storage_bridge_shutdown every request is answered as
 * closed.
 */
#include "bridge/storage_bridge.h"

#include <malloc.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/page_channel.h"
#include "bridge/page_reply.h"
#include "shell/navigation_policy.h"
#include "store/json_text.h"
#include "store/snapshot_policy.h"
#include "store/store_request.h"
#include "store/store_worker.h"

namespace velune::bridge {

namespace {

// Both sides meet on this name: it is the handler's name given to install_page_channel and,
// quoted, the @CHANNEL@ the page script looks up, so a change here reaches both.
constexpr const char* kChannel = "veluneStorage";
// 8 MiB. A reply whose text is strictly longer than this is followed by malloc_trim(0), so memory
// freed after a large list goes back to the system: a 9 MiB list trims, exactly 8 MiB does not.
constexpr size_t kLargeReply = 8u * 1024 * 1024;

// Defines window.storage before any page script runs; the installer writes
// the largest text the store takes into it. Keys and values must be texts;
// they are checked and the message is posted before the call returns, and
// every failure becomes an Error carrying a Spanish text. Messages posted
// straight to the channel go through a check of their own (at the end).
// `@TOKEN@` is a secret made at start-up, kept in this closure and sent with
// every message: a sub-frame reaches the same channel, but without the
// script and so without the secret, and the host refuses it.
constexpr const char* kPageScript = R"JS((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers[@CHANNEL@];
  if (!channel || typeof channel.postMessage !== 'function') return;
  // Every built-in used after this point is taken now: a page script that
  // later replaces a global or a prototype's method changes nothing here.
  var call = Function.prototype.call;
  var uncurry = function (method) { return call.bind(method); };
  var bind = uncurry(Function.prototype.bind);
  var postRaw = bind(channel.postMessage, channel);
  var token = '@TOKEN@';
  var then = uncurry(Promise.prototype.then);
  var wellFormed = uncurry(String.prototype.toWellFormed);
  var isWellFormed = uncurry(String.prototype.isWellFormed);
  var indexOf = uncurry(String.prototype.indexOf);
  var slice = uncurry(String.prototype.slice);
  var isArray = Array.isArray;
  var keysOf = Object.keys;
  var defineProperty = Object.defineProperty;
  var freeze = Object.freeze;
  var PromiseOf = Promise;
  var ErrorOf = Error;
  var LIMIT = @LIMIT@;
  var TOO_BIG = @TOO_BIG@;
  var NOT_TEXT = @NOT_TEXT@;
  var LONE_SURROGATE = @LONE_SURROGATE@;
  // A refusal made here, told apart from whatever a page's getter throws.
  function Refusal(text) { defineProperty(this, 'text', { value: text }); }
  var refuse = function (text) { throw new Refusal(text); };
  var isRefusal = function (e) {
    try {
      return e instanceof Refusal;
    } catch (ignored) {
      return false;
    }
  };
  var failed = function (text) {
    return new PromiseOf(function (resolve, reject) { reject(new ErrorOf(text)); });
  };
  // Sets a field or adds to a list without the assignment that a setter on
  // Object.prototype or Array.prototype would catch.
  var put = function (object, field, value) {
    defineProperty(object, field, { value: value, writable: true, enumerable: true, configurable: true });
  };
  var append = function (list, item) { put(list, list.length, item); };
  var post = function (message) {
    put(message, 'token', token);
    return postRaw(message);
  };
  // A key or a name stands for one entry: a lone surrogate in it is
  // refused, never mapped, so two different keys never meet on one entry.
  var name = function (x, label) {
    if (typeof x !== 'string') refuse(label + NOT_TEXT);
    if (x.length > LIMIT) refuse(label + TOO_BIG);
    if (!isWellFormed(x)) refuse(label + LONE_SURROGATE);
    return x;
  };
  // A lone surrogate would cut a value short on its way to the host, so it
  // becomes U+FFFD, and `seen.repaired` records it: the record a write
  // fulfils with says `repaired`, so the page can tell the user their text
  // changed (set also carries the text as stored).
  var text = function (x, label, seen) {
    if (typeof x !== 'string') refuse(label + NOT_TEXT);
    if (x.length > LIMIT) refuse(label + TOO_BIG);
    if (isWellFormed(x)) return x;
    seen.repaired = true;
    return wellFormed(x);
  };
  var toError = function (reason) {
    if (isRefusal(reason)) return new ErrorOf(reason.text);
    var message = reason;
    try {
      if (reason !== null && typeof reason === 'object') message = reason.message;
    } catch (ignored) {
      message = '';
    }
    return new ErrorOf(typeof message === 'string' && message !== '' ? message : 'El diario no respondió');
  };
  var unreadable = 'Los datos de la petición no se pudieron leer; no se envió nada al diario';
  // Builds the message from checked texts, posts it, and gives a promise of
  // `shape(answer)`. The engine's promise gets a `constructor` of its own so
  // that `then` never asks the page's Promise for a species.
  var send = function (build, shape) {
    var message;
    try {
      message = build();
    } catch (e) {
      return failed(isRefusal(e) ? e.text : unreadable);
    }
    return new PromiseOf(function (resolve, reject) {
      var pending = post(message);
      // The host has its copy: a whole journal's text is not kept here
      // until the answer comes.
      message = null;
      defineProperty(pending, 'constructor', { value: undefined });
      then(pending, function (answer) {
        try {
          resolve(shape(answer));
        } catch (e) {
          reject(toError(e));
        }
      }, function (reason) {
        reject(toError(reason));
      });
    });
  };
  var done = function (result) {
    return function (answer) {
      if (answer !== true) refuse('El diario no confirmó la operación');
      return result();
    };
  };
  var same = function (answer) { return answer; };
  var invalid = function () { refuse('El diario devolvió un valor no válido'); };
  // "a,b,c" as a list of row ids; an empty text is an empty list.
  var rowList = function (rows) {
    var list = [];
    for (var start = 0; rows !== '';) {
      var end = indexOf(rows, ',', start);
      append(list, slice(rows, start, end < 0 ? rows.length : end));
      if (end < 0) break;
      start = end + 1;
    }
    return list;
  };
  // Joins texts with `separator`, refusing a total over the limit before
  // it is built.
  var joiner = function (separator, label) {
    var joined = { text: '', count: 0, add: null };
    joined.add = function (part) {
      if (joined.text.length + part.length + 1 > LIMIT) refuse(label + TOO_BIG);
      joined.text = joined.count++ === 0 ? part : joined.text + separator + part;
    };
    return joined;
  };
  var listOf = function (x, label) {
    if (!isArray(x)) refuse(label);
    return x;
  };
  var methods = {
    get: function (key) {
      return send(function () {
        key = name(key, 'La clave');
        return { op: 'get', key: key };
      }, function (value) {
        if (value === null) return null;
        if (typeof value !== 'string') invalid();
        return { key: key, value: value };
      });
    },
    set: function (key, value) {
      var seen = { repaired: false };
      return send(function () {
        key = name(key, 'La clave');
        value = text(value, 'El valor', seen);
        return { op: 'set', key: key, value: value };
      }, done(function () { return { key: key, value: value, repaired: seen.repaired }; }));
    },
    // A list kept as rows: the whole text and the row ids in order (null
    // for a key stored as one plain text).
    getList: function (key) {
      return send(function () {
        key = name(key, 'La clave');
        return { op: 'getList', key: key };
      }, function (answer) {
        if (answer === null) return null;
        if (!answer || typeof answer.value !== 'string' ||
            (answer.rows !== null && typeof answer.rows !== 'string'))
          invalid();
        return { key: key, value: answer.value, rows: answer.rows === null ? null : rowList(answer.rows) };
      });
    },
    // The `count` records that end before record `end` (null: the list's
    // end), with where they start and the length of the whole list.
    getListPart: function (key, end, count) {
      return send(function () {
        key = name(key, 'La clave');
        var whole = function (n) { return typeof n === 'number' && n >= 0 && n <= 999999999 && n % 1 === 0; };
        if (end !== null && !whole(end)) refuse('El final de la parte debe ser un número entero');
        if (!whole(count) || count === 0) refuse('La parte debe tener al menos un registro');
        return { op: 'getListPart', key: key, part: (end === null ? '' : String(end)) + ',' + String(count) };
      }, function (answer) {
        if (answer === null) return null;
        if (!answer || typeof answer.value !== 'string' ||
            (answer.rows !== null && typeof answer.rows !== 'string') ||
            typeof answer.start !== 'number' || typeof answer.total !== 'number')
          invalid();
        return { key: key, value: answer.value, rows: answer.rows === null ? null : rowList(answer.rows),
                 start: answer.start, total: answer.total };
      });
    },
    // Writes the records that changed, as [row, JSON text] pairs, and the
    // complete order of rows when it changed; or, when the list only gained
    // or lost rows, `placing`: { drop: [row], place: [[new row, the row
    // before it, or '' for the start]] }. JSON text never holds an
    // unescaped line feed, so it can join them. A save too large for one
    // message goes in slices: `stage` is { token, slice, commit }, the same
    // token on each, slices numbered from 0, and commit true on the last,
    // which alone carries the order or the placing; nothing is written
    // before it.
    setList: function (key, changes, order, placing, stage) {
      var seen = { repaired: false };
      return send(function () {
        key = name(key, 'La clave');
        var rows = joiner(',', 'La lista de cambios'), texts = joiner('\n', 'La lista de cambios');
        listOf(changes, 'Los cambios de la lista deben ser una lista de pares [fila, texto]');
        for (var i = 0, count = changes.length; i < count; i++) {
          var change = listOf(changes[i], 'Cada cambio de la lista debe ser un par [fila, texto]');
          rows.add(name(change[0], 'La fila'));
          texts.add(text(change[1], 'El valor', seen));
        }
        var message = { op: 'setList', key: key, put: rows.text, texts: texts.text };
        if (order !== null && order !== undefined) {
          var sequence = joiner(',', 'El orden de la lista');
          listOf(order, 'El orden de la lista debe ser una lista de filas');
          for (var j = 0, length = order.length; j < length; j++) sequence.add(name(order[j], 'La fila'));
          put(message, 'order', sequence.text);
        }
        if (placing !== null && placing !== undefined) {
          var dropped = joiner(',', 'Las filas quitadas'), placed = joiner(',', 'Las filas nuevas');
          var drop = listOf(placing.drop, 'Las filas quitadas deben ser una lista');
          for (var d = 0, drops = drop.length; d < drops; d++) dropped.add(name(drop[d], 'La fila'));
          var place = listOf(placing.place, 'Las filas nuevas deben ser una lista de pares [fila, anterior]');
          for (var p = 0, places = place.length; p < places; p++) {
            var pair = listOf(place[p], 'Cada fila nueva debe ser un par [fila, anterior]');
            var after = pair[1] === '' ? '' : name(pair[1], 'La fila anterior');
            placed.add(name(pair[0], 'La fila') + ':' + after);
          }
          if (dropped.count) put(message, 'drop', dropped.text);
          if (placed.count) put(message, 'place', placed.text);
        }
        if (stage !== null && stage !== undefined) {
          var slice = stage.slice, commit = stage.commit;
          put(message, 'stage', name(stage.token, 'El nombre del guardado por partes'));
          if (typeof slice !== 'number' || slice < 0 || slice > 999999999 || slice % 1 !== 0)
            refuse('El número de la parte debe ser un entero desde 0');
          put(message, 'slice', slice);
          if (commit === true) put(message, 'commit', true);
          else if (commit !== false && commit !== undefined) refuse('«commit» debe ser true o false');
        }
        return message;
      }, done(function () { return { key: key, repaired: seen.repaired }; }));
    },
    delete: function (key) {
      return send(function () {
        key = name(key, 'La clave');
        return { op: 'delete', key: key };
      }, done(function () { return { key: key, deleted: true }; }));
    },
    clear: function () {
      return send(function () { return { op: 'clear' }; }, done(function () { return { cleared: true }; }));
    },
    // How the journal opened: {state: 'ok' | 'setAside' | 'readOnly' | 'unusable',
    // journal, aside, reason}.
    status: function () {
      return send(function () { return { op: 'status' }; }, same);
    },
    // Copies the text stored under `key`, exactly as stored, into a file of
    // its own; gives {path}.
    setAside: function (key) {
      return send(function () { return { op: 'setAside', key: name(key, 'La clave') }; }, same);
    },
    // A copy of the whole journal: reason 'importacion' or 'perfil'. Gives
    // the snapshot's {name, date, reason, dreams}.
    snapshot: function (reason) {
      return send(function () { return { op: 'snapshot', reason: name(reason, 'El motivo') }; }, same);
    },
    listSnapshots: function () {
      return send(function () { return { op: 'listSnapshots' }; }, same);
    },
    // Puts the journal back as the named snapshot holds it, after taking a
    // snapshot of the present one; gives {undo: that snapshot}.
    restoreSnapshot: function (snapshot) {
      return send(function () {
        return { op: 'restoreSnapshot', name: name(snapshot, 'El nombre de la copia') };
      }, same);
    },
    // Several keys in one transaction: on disk, all of them change or none.
    setMany: function (entries) {
      var pairs = [];
      var seen = { repaired: false };
      return send(function () {
        listOf(entries, 'Las entradas deben ser una lista de pares [clave, valor]');
        for (var i = 0, count = entries.length; i < count; i++) {
          var entry = listOf(entries[i], 'Cada entrada debe ser un par [clave, valor]');
          append(pairs, [name(entry[0], 'La clave'), text(entry[1], 'El valor', seen)]);
        }
        return { op: 'setMany', entries: pairs };
      }, done(function () { return { count: pairs.length, repaired: seen.repaired }; }));
    }
  };
  // A message posted straight to the channel: the engine drops one it cannot
  // copy (a function, a node, a symbol, very deep nesting, a getter that
  // throws) and its promise never settles, and it copies a huge text whole
  // into the host before the host can refuse it. So only what the host can
  // take goes on, as a fresh copy read once: texts, numbers, booleans, null,
  // and lists of them two levels deep. The host checks the rest.
  var refused = @REFUSED@;
  var copy = function (value, label, depth) {
    if (typeof value === 'string') {
      if (value.length > LIMIT) refuse(refused + label + TOO_BIG);
      return value;
    }
    if (value === null || value === undefined || typeof value === 'number' || typeof value === 'boolean')
      return value;
    if (depth < 2 && isArray(value)) {
      var list = [];
      for (var i = 0, count = value.length; i < count; i++) append(list, copy(value[i], label, depth + 1));
      return list;
    }
    refuse(refused + label + ' no se puede enviar al diario: solo admite textos');
  };
  var checked = function (message) {
    if (message === null || typeof message !== 'object' || isArray(message))
      return failed(refused + 'se esperaba un objeto');
    var fresh = {};
    try {
      var fields = keysOf(message);
      for (var i = 0; i < fields.length; i++)
        put(fresh, fields[i], copy(message[fields[i]], '«' + fields[i] + '»', 0));
    } catch (e) {
      return failed(isRefusal(e) ? e.text : refused + 'el mensaje no se pudo leer');
    }
    return post(fresh);
  };
  defineProperty(channel, 'postMessage', { value: checked, writable: false, enumerable: false, configurable: false });
  // window.storage offers exactly the store's operations, by their names,
  // and the words that tell why each automatic copy was made, by reason.
  var api = {};
  var operations = @OPERATIONS@;
  for (var o = 0; o < operations.length; o++) {
    if (typeof methods[operations[o]] !== 'function') throw new ErrorOf('window.storage: falta ' + operations[o]);
    put(api, operations[o], methods[operations[o]]);
  }
  put(api, 'snapshotReasons', freeze(@SNAPSHOT_REASONS@));
  defineProperty(window, 'storage', {
    value: freeze(api), writable: false, configurable: false, enumerable: true
  });
})();)JS";

// Zero answers getListPart parts as soon as the worker is done. A nonzero value, set only by
// storage_bridge_delay_parts_for_testing, holds each part that many milliseconds on a main-loop
// timer.
unsigned part_delay_ms = 0;
// Called after each successful request that changes the journal, but not after a slice of a staged
// save that does not commit; empty until storage_bridge_on_change sets it.
std::function<void()> on_change;

// {"diaria": "Copia diaria", …}, written into the page's script.
std::string snapshot_reasons_json() {
  // The builder is freed on return by g_autoptr, after json_text has serialized it.
  g_autoptr(JsonBuilder) json = json_builder_new();
  json_builder_begin_object(json);
  // Each reason's code becomes a key and its label the value; the code goes through std::string to
  // get a zero-terminated key.
  for (const SnapshotReason& reason : kSnapshotReasons)
    json_add_text(json, std::string(reason.code).c_str(), reason.label);
  json_builder_end_object(json);
  return json_text(json);
}

// Read only where the worker is created in storage_bridge_install, so a change through the testing
// hook reaches only a worker made afterward.
std::chrono::milliseconds idle_before_snapshot = StoreWorker::kIdleBeforeSnapshot;

std::unique_ptr<StoreWorker>& worker() {
  // Null before storage_bridge_install and after storage_bridge_shutdown, and every user checks
  // for null; the function-local static keeps one worker per process.
  static std::unique_ptr<StoreWorker> instance;
  return instance;
}

// Who may use the store: the script injected into the main frame of the
// window's view, which alone knows the token, while the view shows a
// document of the application's own origin.
struct Gate {
  // Made once by storage_bridge_install and written into the page script; while it is empty,
  // take_token refuses every message.
  std::string token;
  // Set by storage_bridge_attach and reset to null by a weak pointer when the view is finalized;
  // while it is null, every message is refused.
  WebKitWebView* view = nullptr;
};

Gate& gate() {
  // One gate per process, shared by install, attach and the message handler.
  static Gate instance;
  return instance;
}

// True when `message` comes from the page's own script; the token is then
// taken off the message, which goes on to be checked as the page sent it.
bool take_token(JSCValue* message) {
  // Refuses unless a view is attached and shows an address is_app_address accepts, the token has
  // been made and the message is an object. A document whose address is_app_address rejects fails
  // here even with the right token.
  const Gate& g = gate();
  const char* shown = g.view ? webkit_web_view_get_uri(g.view) : nullptr;
  if (!shown || !is_app_address(shown) || g.token.empty() || !message ||
      !jsc_value_is_object(message))
    return false;
  g_autoptr(JSCValue) token = jsc_value_object_get_property(message, "token");
  // A missing token, or one that is not a string, refuses the message before any comparison.
  if (!token || !jsc_value_is_string(token)) return false;
  g_autofree gchar* text = jsc_value_to_string(token);
  if (!text || g.token != text) return false;
  // The result of the deletion decides: if the token cannot be removed, the message is refused, so
  // parse_store_request never sees the token as a field.
  return jsc_value_object_delete_property(message, "token");
}

JSCValue* new_string_value(JSCContext* context, std::string text) {
  // The reply takes the text without another copy of a possibly large value.
  auto* owned = new std::string(std::move(text));
  // The bytes point into the heap string, which lives until the last reference to the bytes is
  // dropped. The free function then deletes it, and g_autoptr drops only this function's reference
  // after the value is made.
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
      owned);
  return jsc_value_new_string_from_bytes(context, bytes);
}

// Every path returns TRUE, so the reply is owned here and answered through PageReply: at once on
// refusal, or later when the worker's callback runs.
gboolean storage_message_cb(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer) {
  // Shared because the done callback holds it, and in the delayed path a copy of that callback
  // does too. If the last holder lets it go unanswered, PageReply's destructor rejects the page's
  // promise.
  auto pending = std::make_shared<PageReply>(reply, jsc_value_get_context(message));

  // The request comes from the untrusted web process: first where from.
  if (!take_token(message)) {
    pending->fail({ErrorCode::NotAllowed,
                   std::string(kRefusedText) + "solo la página de Velune puede usar el diario"});
    return TRUE;
  }
  Result<StoreRequest> request = parse_store_request(message);
  // On failure, the error is logged under the channel's name and is also the text the page's
  // promise rejects with.
  if (!request.ok()) {
    g_warning("%s: %s", kChannel, request.error().text.c_str());
    pending->fail(request.error());
    return TRUE;
  }
  StoreWorker* store = worker().get();
  // No worker means storage_bridge_install has not run or storage_bridge_shutdown has; the page
  // gets kJournalClosedText.
  if (!store) {
    pending->fail({ErrorCode::Closed, kJournalClosedText});
    return TRUE;
  }

  // Copied out before the request is moved into run, after which request.value() is no longer to
  // be read.
  const StoreAnswer answer = request.value().operation->answer;
  // A slice of a save changes nothing on disk until the last one.
  const std::optional<ListStage>& stage = request.value().patch.stage;
  // Example: setList with stage {slice 0, commit false} has changes_journal but an uncommitted
  // stage, so change is false and on_change is not called. Its last slice, with commit true, makes
  // change true. A request without a stage goes by changes_journal alone.
  const bool change = request.value().operation->changes_journal && (!stage || stage->commit);
  // Captures by value, so it outlives this handler while the worker holds it.
  auto done = [pending, answer, change](StoreResult result) {
    if (!result.ok()) {
      pending->fail(result.error());
      return;
    }
    // on_change runs only after a successful change, before the page hears the answer.
    if (change && on_change) on_change();
    JSCContext* context = pending->context();
    // Measured before take_value below takes the text, for the trim check after answering.
    const size_t size = result.value() ? result.value()->size() : 0;
    g_autoptr(JSCValue) value = nullptr;
    if (answer == StoreAnswer::Json) {
      // Json answers are text the store made as JSON and are parsed into a value; no text gives
      // JSON null.
      value = jsc_value_new_from_json(context, result.value() ? result.value()->c_str() : "null");
    } else if (answer == StoreAnswer::Done) {
      // Done answers true, the only answer the page's done() accepts.
      value = jsc_value_new_boolean(context, TRUE);
    } else if (!result.value()) {
      // For Text, List and Part answers, no value gives null, which the page's shapes turn into a
      // null result.
      value = jsc_value_new_null(context);
    } else if (answer == StoreAnswer::Text) {
      // Text: the stored text is moved into a JavaScript string through new_string_value.
      value = new_string_value(context, *result.take_value());
    } else {
      // {value, rows}: rows is null for a key stored as one plain text.
      value = jsc_value_new_object(context, nullptr, nullptr);
      // rows holds the comma-joined row ids the page splits with rowList; it is null when the
      // store gave none.
      g_autoptr(JSCValue) rows = result.rows() ? new_string_value(context, *result.rows())
                                               : jsc_value_new_null(context);
      g_autoptr(JSCValue) text = new_string_value(context, *result.take_value());
      jsc_value_object_set_property(value, "value", text);
      jsc_value_object_set_property(value, "rows", rows);
      if (answer == StoreAnswer::Part) {
        // {value, rows, start, total}: where the part begins in the list and
        // how long the whole list is.
        g_autoptr(JSCValue) start = jsc_value_new_number(context, double(result.part_start()));
        // Converted to double because JavaScript numbers are doubles; the page checks that both
        // are numbers.
        g_autoptr(JSCValue) total = jsc_value_new_number(context, double(result.part_total()));
        jsc_value_object_set_property(value, "start", start);
        jsc_value_object_set_property(value, "total", total);
      }
    }
    // answer does not take the value; g_autoptr releases this reference when the callback returns,
    // as it does for start, total, rows and text.
    pending->answer(value);
    // The page now holds its own copy of a large list; give back ours.
    if (size > kLargeReply) malloc_trim(0);
  };
  // Only for parts, and only with the testing delay set: the finished result waits part_delay_ms
  // on a main-loop timer before done runs.
  if (answer == StoreAnswer::Part && part_delay_ms) {
    store->run(std::move(request.value()), [deliver = std::move(done)](StoreResult result) {
      using Held = std::pair<StoreWorker::Callback, StoreResult>;
      // Held owns a copy of done and the result. The timer fires once (G_SOURCE_REMOVE), and the
      // destroy notify deletes Held, also if the source is removed before it fires.
      g_timeout_add_full(
          G_PRIORITY_DEFAULT, part_delay_ms,
          [](gpointer data) -> gboolean {
            auto* held = static_cast<Held*>(data);
            // Moves the held result into the held done, once.
            held->first(std::move(held->second));
            return G_SOURCE_REMOVE;
          },
          new Held(deliver, std::move(result)), [](gpointer data) { delete static_cast<Held*>(data); });
    });
    return TRUE;
  }
  // The usual path: done gets the result straight from the worker.
  store->run(std::move(request.value()), std::move(done));
  return TRUE;
}

// A new document cannot finish a save in slices the one before began: what
// it staged is let go. The store's queue runs in order, so every slice the
// old document posted is kept first and then forgotten with the rest.
void page_loaded_cb(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  // Only a committed load means a new document has replaced the old one; started or redirected
  // loads may still leave the old document in place.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  StoreWorker* store = worker().get();
  if (!store) return;
  StoreRequest request;
  // The task runs on the worker with the journal, like any page request, and reports done whether
  // anything was staged or not.
  request.task = [](JournalStore& journal) {
    journal.discard_staged();
    return StoreResult::done();
  };
  // The result is ignored: nothing waits for the discard, and a failure is not passed on.
  store->run(std::move(request), [](StoreResult) {});
}

}  // namespace

// Repeated calls keep the first worker and token, so database_path counts only the first time;
// every call installs the page script again with that same token.
void storage_bridge_install(WebKitUserContentManager* manager, std::string database_path) {
  if (!worker())
    worker() = std::make_unique<StoreWorker>(std::move(database_path), idle_before_snapshot);
  if (gate().token.empty()) {
    // g_uuid_string_random gives a fresh random UUID text, which is copied into the gate and then
    // freed by g_autofree.
    g_autofree gchar* token = g_uuid_string_random();
    gate().token = token;
  }

  // The store's limit and operations are written into the page's side, so
  // the page refuses a text over the limit before the engine copies it here.
  install_page_channel(
      manager, kChannel, G_CALLBACK(storage_message_cb),
      fill_page_script(kPageScript,
                       {{"CHANNEL", json_quote(kChannel)},
                        {"TOKEN", gate().token},
                        {"LIMIT", std::to_string(kMaxStoreText)},
                        {"TOO_BIG", json_quote(too_big_text())},
                        {"NOT_TEXT", json_quote(kNotTextText)},
                        {"LONE_SURROGATE", json_quote(kLoneSurrogateText)},
                        {"REFUSED", json_quote(kRefusedText)},
                        {"OPERATIONS", store_operation_names_json()},
                        {"SNAPSHOT_REASONS", snapshot_reasons_json()}}));
}

void storage_bridge_attach(WebKitWebView* view) {
  // Forgotten when the view goes, so a late message finds none and is
  // refused.
  gate().view = view;
  // The weak pointer writes null into gate().view when the view is finalized.
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&gate().view));
  // Every load of this view runs page_loaded_cb, which acts only on committed loads.
  g_signal_connect(view, "load-changed", G_CALLBACK(page_loaded_cb), nullptr);
}

// Queues an arbitrary task on the worker, in order with the page's requests.
void storage_bridge_run_task(std::function<StoreResult(JournalStore&)> task,
                             StoreWorker::Callback done) {
  StoreWorker* store = worker().get();
  if (!store) {
    // Called synchronously, before storage_bridge_run_task returns, with the Closed error.
    done(StoreResult::failed({ErrorCode::Closed, kJournalClosedText}));
    return;
  }
  StoreRequest request;
  request.task = std::move(task);
  store->run(std::move(request), std::move(done));
}

// Replaces any earlier callback; an empty function turns notification off.
void storage_bridge_on_change(std::function<void()> changed) { on_change = std::move(changed); }

// Zero turns the delay off. It is read for each part request, so it takes effect at once.
void storage_bridge_delay_parts_for_testing(unsigned milliseconds) { part_delay_ms = milliseconds; }

void storage_bridge_idle_before_snapshot_for_testing(unsigned milliseconds) {
  // Only a worker made by a later storage_bridge_install uses this value.
  idle_before_snapshot = std::chrono::milliseconds(milliseconds);
}

void storage_bridge_shutdown() {
  // Moving the worker out first leaves worker() null, so any request after this is answered as
  // closed. shutdown runs on the moved-out worker, which is destroyed at the end of the if.
  if (std::unique_ptr<StoreWorker> store = std::move(worker())) store->shutdown();
}

}  // namespace velune::bridge
