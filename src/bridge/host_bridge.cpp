/*
 * Gives the application's page one message channel to ask the host for save, folder and import
 * dialogs, file and folder writes, download results, import reads, the folder sync and opening
 * external addresses. host_bridge_install makes a random token, fills the page script with it and
 * registers host_message_cb. host_bridge_attach records the view and window in the shared Bridge.
 * Each message is checked for the application address and the token, then dispatched by its op to
 * a handler. The handler checks the fields and the paths the dialogs granted, then answers through
 * a shared PageReply, often after work on a pool thread through run_in_background.
 */
#include "bridge/host_bridge.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/downloads.h"
#include "bridge/file_writer.h"
#include "bridge/folder_writer.h"
#include "bridge/import_reader.h"
#include "bridge/page_channel.h"
#include "bridge/page_reply.h"
#include "bridge/permissions.h"
#include "background.h"
#include "build_links.h"
#include "shell/navigation_policy.h"
#include "store/json_text.h"
#include "sync/sync_service.h"

namespace velune::bridge {

namespace {

// The same name is filled into the page script and used for registering the channel, so the two
// always match.
constexpr const char* kChannel = "veluneHost";

// `@TOKEN@` is replaced with a secret made at start-up. The script is
// injected into top frames only and keeps the secret in its closure, so a
// message from any sub-frame (which can reach the same channel) lacks it and
// is refused. Arguments are copied into plain values before they are sent, so
// page getters run once, here, and the host sees only texts and lists.
constexpr const char* kPageScript = R"JS((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers[@CHANNEL@];
  if (!channel || typeof channel.postMessage !== 'function') return;
  var post = channel.postMessage.bind(channel);
  var token = '@TOKEN@';
  var isArray = Array.isArray;
  var call = function (message) {
    message.token = token;
    return post(message).then(undefined, function (reason) {
      throw reason && typeof reason.message === 'string' ? reason.message : String(reason);
    });
  };
  var str = function (x) { return typeof x === 'string' ? x : String(x); };
  var host = {
    chooseSavePath: function (options) {
      return new Promise(function (resolve) {
        var message = { op: 'chooseSavePath', defaultPath: '', filters: [] };
        if (options && typeof options === 'object') {
          if (options.defaultPath !== undefined && options.defaultPath !== null) message.defaultPath = str(options.defaultPath);
          if (isArray(options.filters)) {
            for (var i = 0; i < options.filters.length; i++) {
              var f = options.filters[i] || {};
              var exts = isArray(f.extensions) ? f.extensions.map(str) : [];
              message.filters.push({ name: str(f.name === undefined ? '' : f.name), extensions: exts });
            }
          }
        }
        resolve(call(message));
      });
    },
    writeText: function (path, text) {
      return new Promise(function (resolve) {
        resolve(call({ op: 'writeText', path: str(path), text: str(text) }));
      });
    },
    // The path the download of `url` (a blob: address the page offered) was
    // saved to, once it is written; rejects with the reason it was not.
    downloadSaved: function (url) {
      return new Promise(function (resolve) {
        resolve(call({ op: 'downloadSaved', url: str(url) }));
      });
    },
    chooseFolder: function () {
      return new Promise(function (resolve) {
        resolve(call({ op: 'chooseFolder' }));
      });
    },
    writeFolder: function (folder, name, files) {
      return new Promise(function (resolve) {
        var list = [];
        if (isArray(files)) {
          for (var i = 0; i < files.length; i++) {
            var f = files[i] || {};
            list.push({ name: str(f.name), text: str(f.text) });
          }
        }
        resolve(call({ op: 'writeFolder', folder: str(folder), name: str(name), files: list }));
      });
    },
    // The folder sync; each answers a JSON text.
    syncState: function () {
      return new Promise(function (resolve) { resolve(call({ op: 'syncState' })); });
    },
    syncStart: function (folder) {
      return new Promise(function (resolve) { resolve(call({ op: 'syncStart', folder: str(folder) })); });
    },
    syncStop: function () {
      return new Promise(function (resolve) { resolve(call({ op: 'syncStop' })); });
    },
    syncPass: function () {
      return new Promise(function (resolve) { resolve(call({ op: 'syncPass' })); });
    },
    syncConflicts: function () {
      return new Promise(function (resolve) { resolve(call({ op: 'syncConflicts' })); });
    },
    syncResolve: function (id, keep) {
      return new Promise(function (resolve) {
        resolve(call({ op: 'syncResolve', id: str(id), keep: str(keep) }));
      });
    },
    // The open dialog: files, or with its folder button a whole folder. Gives
    // the chosen paths, or null when the dialog was closed.
    chooseImport: function () {
      return new Promise(function (resolve) {
        resolve(call({ op: 'chooseImport' }).then(function (text) { return JSON.parse(text); }));
      });
    },
    // What those paths hold, read by the host within its limits:
    // {sources: [{name, kind, files: [{name, text | attachment | problem, size, modified}]}]}.
    readImport: function (paths) {
      return new Promise(function (resolve) {
        var list = isArray(paths) ? paths.map(str) : [];
        resolve(call({ op: 'readImport', paths: list }).then(function (text) { return JSON.parse(text); }));
      });
    },
    openExternal: function (url) {
      return new Promise(function (resolve) {
        resolve(call({ op: 'openExternal', url: str(url) }).then(function () {}));
      });
    }
  };
  Object.defineProperty(window, '__HOST__', {
    value: Object.freeze(host), writable: false, configurable: false, enumerable: true
  });
  Object.defineProperty(window, 'VELUNE_LINKS', {
    value: Object.freeze(@LINKS@), writable: false, configurable: false, enumerable: true
  });
})();)JS";

// The one process-wide state of the bridge. `token` is compared against every message, and `hook`
// runs on each dialog once it is shown. `view` and `parent` are weak pointers, cleared when their
// objects go. `granted` collects the paths the dialogs allowed, which later writes and reads must
// match.
struct Bridge {
  std::string token;
  SaveChooserHook hook;
  WebKitWebView* view = nullptr;
  GtkWindow* parent = nullptr;
  GrantedPaths granted;
};

Bridge& bridge() {
  static Bridge instance;
  return instance;
}

using Reply = PageReply;

// Gives nullopt when the property is missing or is not a string, so a number is refused rather
// than converted. Reading bytes with their size keeps the whole text, even a text with embedded
// NULs.
std::optional<std::string> text_of(JSCValue* object, const char* name) {
  g_autoptr(JSCValue) property = jsc_value_object_get_property(object, name);
  if (!property || !jsc_value_is_string(property)) return std::nullopt;
  g_autoptr(GBytes) bytes = jsc_value_to_string_as_bytes(property);
  gsize size = 0;
  const auto* data = static_cast<const char*>(bytes ? g_bytes_get_data(bytes, &size) : nullptr);
  return std::string(data ? data : "", size);
}

struct Filter {
  std::string name;
  std::vector<std::string> extensions;
};

std::optional<std::vector<Filter>> filters_of(JSCValue* message) {
  g_autoptr(JSCValue) list = jsc_value_object_get_property(message, "filters");
  if (!list || !jsc_value_is_array(list)) return std::nullopt;
  std::vector<Filter> filters;
  g_autoptr(JSCValue) length_value = jsc_value_object_get_property(list, "length");
  // At most 32 filters, each with at most 32 extensions, are read; later ones are ignored. A
  // single malformed entry refuses the whole list, and a negative length yields an empty list.
  const int count = jsc_value_to_int32(length_value);
  for (int i = 0; i < count && i < 32; ++i) {
    g_autoptr(JSCValue) item = jsc_value_object_get_property_at_index(list, guint(i));
    if (!item || !jsc_value_is_object(item)) return std::nullopt;
    Filter filter;
    std::optional<std::string> name = text_of(item, "name");
    if (!name) return std::nullopt;
    filter.name = *name;
    g_autoptr(JSCValue) exts = jsc_value_object_get_property(item, "extensions");
    if (!exts || !jsc_value_is_array(exts)) return std::nullopt;
    g_autoptr(JSCValue) exts_length = jsc_value_object_get_property(exts, "length");
    const int n = jsc_value_to_int32(exts_length);
    for (int j = 0; j < n && j < 32; ++j) {
      g_autoptr(JSCValue) ext = jsc_value_object_get_property_at_index(exts, guint(j));
      if (!ext || !jsc_value_is_string(ext)) return std::nullopt;
      g_autofree gchar* text = jsc_value_to_string(ext);
      filter.extensions.emplace_back(text);
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

// ---- chooseSavePath --------------------------------------------------------

struct ChooserCall {
  // Carries the shared reply through the signal's gpointer. The response callback owns and frees
  // it.
  std::shared_ptr<Reply> reply;
};

void chooser_response_cb(GtkDialog* dialog, gint response, gpointer data) {
  // Taking ownership here frees the call once per dialog, since the dialog is destroyed at the end
  // and sends no second response.
  std::unique_ptr<ChooserCall> call(static_cast<ChooserCall*>(data));
  if (response == GTK_RESPONSE_ACCEPT) {
    g_autofree gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (path) {
      // The path is granted before the page hears it, so a writeText to that path right after
      // passes the allows check.
      bridge().granted.grant(path);
      call->reply->answer_text(path);
    } else {
      call->reply->answer_null();
    }
  } else {
    call->reply->answer_null();
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void choose_save_path(std::shared_ptr<Reply> reply, const std::string& proposed,
                      const std::vector<Filter>& filters) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      "Save File", bridge().parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel", GTK_RESPONSE_CANCEL,
      "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  // GTK itself asks before the user picks an existing file to replace.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // An empty proposal leaves the name field alone; any other proposal first goes through
  // safe_file_name.
  if (!proposed.empty()) gtk_file_chooser_set_current_name(chooser, safe_file_name(proposed).c_str());
  for (const Filter& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& ext : f.extensions) {
      // For example, the extension "md" becomes the pattern "*.md".
      const std::string pattern = "*." + ext;
      gtk_file_filter_add_pattern(filter, pattern.c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
  g_signal_connect(dialog, "response", G_CALLBACK(chooser_response_cb),
                   new ChooserCall{std::move(reply)});
  gtk_widget_show(dialog);
  // The hook given to host_bridge_install runs only after the dialog is shown, and only when one
  // was given.
  if (bridge().hook) bridge().hook(chooser);
}

// ---- chooseFolder -----------------------------------------------------------

void folder_response_cb(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<ChooserCall> call(static_cast<ChooserCall*>(data));
  // Cancel, closing the dialog, or no chosen file all answer null.
  g_autofree gchar* path =
      response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr;
  if (path) {
    // Granting the folder lets writeFolder and syncStart use it later.
    bridge().granted.grant_folder(path);
    call->reply->answer_text(path);
  } else {
    call->reply->answer_null();
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void choose_folder(std::shared_ptr<Reply> reply) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      "Elegir carpeta", bridge().parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancelar",
      GTK_RESPONSE_CANCEL, "_Elegir", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_create_folders(chooser, TRUE);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(folder_response_cb),
                   new ChooserCall{std::move(reply)});
  gtk_widget_show(dialog);
  if (bridge().hook) bridge().hook(chooser);
}

// ---- chooseImport -----------------------------------------------------------

std::string paths_json(const std::vector<std::string>& paths) {
  g_autoptr(JsonBuilder) json = json_builder_new();
  json_builder_begin_array(json);
  for (const std::string& p : paths) {
    // Replaces bytes that are not UTF-8 so the JSON builder gets a valid string.
    g_autofree gchar* valid = g_utf8_make_valid(p.c_str(), -1);
    json_builder_add_string_value(json, valid);
  }
  json_builder_end_array(json);
  return json_text(json);
}

void import_response_cb(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<ChooserCall> call(static_cast<ChooserCall*>(data));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    // The list and its names belong to the caller, so each name is copied before the list is
    // freed.
    for (GSList* n = names; n; n = n->next) paths.emplace_back(static_cast<char*>(n->data));
    g_slist_free_full(names, g_free);
  } else if (response == kImportFolderResponse) {
    // The folder selected in the list, or else the one the dialog shows.
    g_autofree gchar* selected = gtk_file_chooser_get_filename(chooser);
    // The folder button answers with the folder selected in the list; otherwise the answer is the
    // folder the dialog shows.
    if (selected && g_file_test(selected, G_FILE_TEST_IS_DIR)) {
      paths.emplace_back(selected);
    } else {
      g_autofree gchar* shown = gtk_file_chooser_get_current_folder(chooser);
      if (shown) paths.emplace_back(shown);
    }
  }
  if (paths.empty()) {
    call->reply->answer_null();
  } else {
    // Each path gets a read grant, which read_import then requires.
    for (const std::string& p : paths) bridge().granted.grant_read(p);
    call->reply->answer_text(paths_json(paths));
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void choose_import(std::shared_ptr<Reply> reply) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      "Importar de otra aplicación", bridge().parent, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancelar",
      GTK_RESPONSE_CANCEL, "Importar esta _carpeta", kImportFolderResponse, "_Abrir",
      GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // Several files can be chosen at once.
  gtk_file_chooser_set_select_multiple(chooser, TRUE);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(import_response_cb),
                   new ChooserCall{std::move(reply)});
  gtk_widget_show(dialog);
  if (bridge().hook) bridge().hook(chooser);
}

// ---- readImport -------------------------------------------------------------

void read_import(std::shared_ptr<Reply> reply, std::vector<std::string> paths) {
  for (const std::string& p : paths) {
    // Every path is checked before any reading starts, and a single refused path fails the whole
    // request.
    if (!bridge().granted.allows_read(p)) {
      reply->fail({ErrorCode::NotAllowed, "No se puede leer «" + p +
                                              "»: solo lo elegido en el diálogo de importar"});
      return;
    }
  }
  // Reading and building the JSON happen on a pool thread. The reply is touched only in the
  // completion, which runs back on this thread.
  run_in_background<Result<std::string>>(
      [paths = std::move(paths)] {
        const ImportRead read = read_for_import(paths);
        if (read.error) return Result<std::string>::failure(*read.error);
        return Result<std::string>::success(import_read_json(read));
      },
      [reply = std::move(reply)](Result<std::string> read) {
        if (read.ok())
          reply->answer_text(read.value());
        else
          reply->fail(read.error());
      });
}

std::optional<std::vector<std::string>> texts_of(JSCValue* message, const char* name, int most) {
  g_autoptr(JSCValue) list = jsc_value_object_get_property(message, name);
  if (!list || !jsc_value_is_array(list)) return std::nullopt;
  g_autoptr(JSCValue) length_value = jsc_value_object_get_property(list, "length");
  const int count = jsc_value_to_int32(length_value);
  // Accepts 1 to `most` items, so an empty list is refused. Every item must be a string.
  if (count < 1 || count > most) return std::nullopt;
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    g_autoptr(JSCValue) item = jsc_value_object_get_property_at_index(list, guint(i));
    if (!item || !jsc_value_is_string(item)) return std::nullopt;
    g_autofree gchar* text = jsc_value_to_string(item);
    texts.emplace_back(text);
  }
  return texts;
}

// ---- writeText --------------------------------------------------------------

// Writes the page asked for and not yet finished; the host waits for them
// before it exits.
int writes_in_flight = 0;

void write_text(std::shared_ptr<Reply> reply, std::string path, std::string text) {
  // The grant is checked here on the main thread, before any work is queued.
  if (!bridge().granted.allows(path)) {
    reply->fail({ErrorCode::NotAllowed, "No se puede escribir en «" + path +
                                            "»: solo en el archivo elegido al guardar"});
    return;
  }
  // The count rises before the work starts and falls in the completion. host_bridge_finish_writes
  // can therefore wait for writes already under way.
  ++writes_in_flight;
  run_in_background<std::optional<Error>>(
      [path = std::move(path), text = std::move(text)] { return write_text_atomically(path, text); },
      [reply = std::move(reply)](std::optional<Error> error) {
        --writes_in_flight;
        if (error)
          reply->fail(*error);
        else
          reply->answer_done();
      });
}

// ---- writeFolder ------------------------------------------------------------

void write_folder(std::shared_ptr<Reply> reply, std::string folder, std::string name,
                  std::vector<FolderFile> files) {
  // Only a folder granted by the folder chooser may receive an export.
  if (!bridge().granted.allows_folder(folder)) {
    reply->fail({ErrorCode::NotAllowed, "No se puede escribir en «" + folder +
                                            "»: solo en la carpeta elegida para exportar"});
    return;
  }
  ++writes_in_flight;
  run_in_background<FolderWritten>(
      [folder = std::move(folder), name = std::move(name), files = std::move(files)] {
        return write_folder_atomically(folder, name, files);
      },
      [reply = std::move(reply)](FolderWritten written) {
        --writes_in_flight;
        if (written.error)
          reply->fail(*written.error);
        else
          reply->answer_text(written.path);
      });
}

std::optional<std::vector<FolderFile>> folder_files_of(JSCValue* message) {
  g_autoptr(JSCValue) list = jsc_value_object_get_property(message, "files");
  if (!list || !jsc_value_is_array(list)) return std::nullopt;
  g_autoptr(JSCValue) length_value = jsc_value_object_get_property(list, "length");
  const int count = jsc_value_to_int32(length_value);
  // Accepts 0 to 100000 entries, so a folder with no files passes here.
  if (count < 0 || count > 100000) return std::nullopt;
  std::vector<FolderFile> files;
  files.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    g_autoptr(JSCValue) item = jsc_value_object_get_property_at_index(list, guint(i));
    if (!item || !jsc_value_is_object(item)) return std::nullopt;
    std::optional<std::string> name = text_of(item, "name"), text = text_of(item, "text");
    if (!name || !text) return std::nullopt;
    files.push_back({std::move(*name), std::move(*text)});
  }
  return files;
}

// ---- openExternal -----------------------------------------------------------

void launch_done_cb(GObject*, GAsyncResult* result, gpointer data) {
  // Takes back ownership of the heap shared_ptr that open_external handed over as gpointer.
  std::unique_ptr<std::shared_ptr<Reply>> reply(static_cast<std::shared_ptr<Reply>*>(data));
  g_autoptr(GError) error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error))
    (*reply)->answer_done();
  else
    (*reply)->fail({ErrorCode::Failed,
                    std::string("Ningún programa pudo abrir la dirección: ") + error->message});
}

void open_external(std::shared_ptr<Reply> reply, const std::string& url) {
  // Only addresses that is_openable_address accepts are launched; anything else is refused before
  // any program starts.
  if (!is_openable_address(url)) {
    reply->fail({ErrorCode::NotAllowed,
                 "No se puede abrir la dirección «" + url +
                     "»: Velune solo abre direcciones web, de correo y de teléfono seguras"});
    return;
  }
  // Uses the desktop portal where the application runs confined, the
  // default handler of the address's scheme otherwise.
  g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, launch_done_cb,
                                          new std::shared_ptr<Reply>(std::move(reply)));
}

// ---- The folder sync ----------------------------------------------------------

void sync_request(std::shared_ptr<Reply> reply, const std::string& op, JSCValue* message) {
  // Each sync operation shares this answer. An empty value is answered as the JSON text "null".
  auto answer = [reply](StoreResult result) {
    if (result.ok())
      reply->answer_text(result.value() ? *result.value() : "null");
    else
      reply->fail(result.error());
  };
  if (op == "syncState") {
    sync::sync_service_state(answer);
  } else if (op == "syncStart") {
    const std::optional<std::string> folder = text_of(message, "folder");
    // Only a folder the user chose in the folder chooser.
    if (!folder || !bridge().granted.allows_folder(*folder)) {
      reply->fail({ErrorCode::NotAllowed, "Solo se puede sincronizar con una carpeta elegida en el selector"});
      return;
    }
    sync::sync_service_start(*folder, answer);
  } else if (op == "syncStop") {
    sync::sync_service_stop(answer);
  } else if (op == "syncPass") {
    sync::sync_service_pass(answer);
  } else if (op == "syncConflicts") {
    sync::sync_service_conflicts(answer);
  } else if (op == "syncResolve") {
    const std::optional<std::string> id = text_of(message, "id"), keep = text_of(message, "keep");
    gint64 number = 0;
    if (!id || !keep || (*keep != "this" && *keep != "other") ||
        !g_ascii_string_to_signed(id->c_str(), 10, 1, G_MAXINT64, &number, nullptr)) {
      reply->fail({ErrorCode::BadRequest, "syncResolve: se esperaba un conflicto y «this» u «other»"});
      return;
    }
    sync::sync_service_resolve(number, *keep == "other", answer);
  } else {
    // Any other op starting with "sync" ends here.
    reply->fail({ErrorCode::NotAllowed, "«" + op + "» no está permitida"});
  }
}

// Tells the page of a change in the folder sync, while it shows the
// application's own document.
void notify_page(const std::string& json) {
  WebKitWebView* view = bridge().view;
  const char* shown = view ? webkit_web_view_get_uri(view) : nullptr;
  // Nothing is sent when the view is gone, or when it shows anything other than the application's
  // address.
  if (!shown || !is_app_address(shown)) return;
  // The JSON is spliced in as an object literal, so the notifier must hand over JSON text.
  const std::string script =
      "document.dispatchEvent(new CustomEvent('velune-sync', { detail: " + json + " }));";
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

// ---- Messages ---------------------------------------------------------------

gboolean host_message_cb(WebKitUserContentManager*, JSCValue* message,
                         WebKitScriptMessageReply* raw_reply, gpointer) {
  // The reply is made first so that every early refusal below can answer the page.
  auto reply = std::make_shared<Reply>(raw_reply, jsc_value_get_context(message));
  Bridge& b = bridge();
  // The request comes from the untrusted web process: check where it comes
  // from, then its shape, before acting on anything.
  const char* shown = b.view ? webkit_web_view_get_uri(b.view) : nullptr;
  std::optional<std::string> token;
  if (message && jsc_value_is_object(message)) token = text_of(message, "token");
  // A message is refused unless the view shows the application's address and the message carries
  // the exact token from start-up.
  if (!shown || !is_app_address(shown) || !token || *token != b.token) {
    reply->fail({ErrorCode::NotAllowed, "Operación no permitida para este documento"});
    // TRUE tells WebKit that this handler answers the reply itself.
    return TRUE;
  }
  const std::optional<std::string> op = text_of(message, "op");
  // A missing op compares unequal to every name and falls through to the final refusal as "La
  // operación".
  if (op == "chooseSavePath") {
    std::optional<std::string> proposed = text_of(message, "defaultPath");
    std::optional<std::vector<Filter>> filters = filters_of(message);
    if (!proposed || !filters) {
      reply->fail({ErrorCode::BadRequest, "chooseSavePath: las opciones no son válidas"});
      return TRUE;
    }
    choose_save_path(std::move(reply), *proposed, *filters);
  } else if (op == "writeText") {
    std::optional<std::string> path = text_of(message, "path"), text = text_of(message, "text");
    if (!path || !text) {
      reply->fail({ErrorCode::BadRequest, "writeText: la ruta y el texto deben ser textos"});
      return TRUE;
    }
    write_text(std::move(reply), std::move(*path), std::move(*text));
  } else if (op == "downloadSaved") {
    std::optional<std::string> url = text_of(message, "url");
    // Only a blob address that is_app_blob_address accepts can be asked about.
    if (!url || !is_app_blob_address(*url)) {
      reply->fail({ErrorCode::BadRequest,
                   "downloadSaved: la dirección debe ser un archivo que ofrece la página"});
      return TRUE;
    }
    // The waiter keeps its own copy of the reply. It may run at once, if the download already
    // ended.
    when_download_ends(*url, [reply](const DownloadOutcome& outcome) {
      if (outcome.error)
        reply->fail({ErrorCode::WriteFailed, *outcome.error});
      else
        reply->answer_text(outcome.path);
    });
  } else if (op == "chooseFolder") {
    choose_folder(std::move(reply));
  } else if (op == "writeFolder") {
    std::optional<std::string> folder = text_of(message, "folder"), name = text_of(message, "name");
    std::optional<std::vector<FolderFile>> files = folder_files_of(message);
    if (!folder || !name || !files) {
      reply->fail({ErrorCode::BadRequest,
                   "writeFolder: la carpeta, el nombre y los archivos deben ser textos"});
      return TRUE;
    }
    write_folder(std::move(reply), std::move(*folder), std::move(*name), std::move(*files));
  } else if (op && op->rfind("sync", 0) == 0) {
    sync_request(std::move(reply), *op, message);
  } else if (op == "chooseImport") {
    choose_import(std::move(reply));
  } else if (op == "readImport") {
    // Accepts at most 1000 paths.
    std::optional<std::vector<std::string>> paths = texts_of(message, "paths", 1000);
    if (!paths) {
      reply->fail({ErrorCode::BadRequest, "readImport: las rutas deben ser una lista de textos"});
      return TRUE;
    }
    read_import(std::move(reply), std::move(*paths));
  } else if (op == "openExternal") {
    std::optional<std::string> url = text_of(message, "url");
    if (!url) {
      reply->fail({ErrorCode::BadRequest, "openExternal: la dirección debe ser un texto"});
      return TRUE;
    }
    open_external(std::move(reply), *url);
  } else {
    reply->fail({ErrorCode::NotAllowed,
                 (op ? "«" + *op + "»" : std::string("La operación")) + " no está permitida"});
  }
  return TRUE;
}

std::string links_literal() {
  // These pairs become the frozen VELUNE_LINKS object of the page script.
  const std::pair<const char*, const char*> links[] = {
      {"web", build_links::kMakerWeb},
      {"webName", build_links::kMakerWebName},
      {"school", build_links::kSchool},
      {"card", build_links::kDonateCard},
      {"paypal", build_links::kDonatePaypal},
  };
  g_autoptr(JsonBuilder) json = json_builder_new();
  json_builder_begin_object(json);
  for (const auto& [name, value] : links) json_add_text(json, name, value);
  json_builder_end_object(json);
  return json_text(json);
}

}  // namespace

void host_bridge_install(WebKitUserContentManager* manager, SaveChooserHook hook) {
  Bridge& b = bridge();
  // A new random UUID at every start, so no earlier token works.
  g_autofree gchar* token = g_uuid_string_random();
  b.token = token;
  b.hook = std::move(hook);
  install_page_channel(
      manager, kChannel, G_CALLBACK(host_message_cb),
      fill_page_script(kPageScript,
                       {{"CHANNEL", json_quote(kChannel)}, {"TOKEN", b.token}, {"LINKS", links_literal()}}));
}

// Runs the main context, blocking for events, until every write's completion has run and lowered
// the count.
void host_bridge_finish_writes() {
  while (writes_in_flight > 0) g_main_context_iteration(nullptr, TRUE);
}

void host_bridge_attach(WebKitWebView* view, GtkWindow* parent) {
  Bridge& b = bridge();
  // Both are forgotten when they are destroyed, so a late message finds no
  // view and is refused.
  b.view = view;
  b.parent = parent;
  // The sync service's changes reach the page through notify_page from now on.
  sync::sync_service_set_notifier(notify_page);
  // When the view or window is finalized, GLib sets the stored pointer to null. host_message_cb
  // then finds no view and refuses.
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&b.view));
  g_object_add_weak_pointer(G_OBJECT(parent), reinterpret_cast<gpointer*>(&b.parent));
}

}  // namespace velune::bridge
