#include "bridge/host_bridge.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/file_writer.h"
#include "bridge/permissions.h"
#include "build_links.h"
#include "shell/navigation_policy.h"

namespace velune::bridge {

namespace {

constexpr const char* kChannel = "veluneHost";

// `%TOKEN%` is replaced with a secret made at start-up. The script is
// injected into top frames only and keeps the secret in its closure, so a
// message from any sub-frame (which can reach the same channel) lacks it and
// is refused. Arguments are copied into plain values before they are sent, so
// page getters run once, here, and the host sees only texts and lists.
constexpr const char* kPageScript = R"JS((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.veluneHost;
  if (!channel || typeof channel.postMessage !== 'function') return;
  var post = channel.postMessage.bind(channel);
  var token = '%TOKEN%';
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
    value: Object.freeze(%LINKS%), writable: false, configurable: false, enumerable: true
  });
})();)JS";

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

struct ReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const {
    webkit_script_message_reply_unref(reply);
  }
};

// Answers a page call exactly once; dropped unanswered it rejects, so the
// page's promise always settles.
class Reply {
 public:
  Reply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~Reply() {
    fail("the host closed before answering");
    g_object_unref(context_);
  }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;

  void answer_null() { answer(jsc_value_new_null(context_)); }
  void answer_text(const std::string& text) {
    answer(jsc_value_new_string(context_, text.c_str()));
  }
  void answer_done() { answer(jsc_value_new_undefined(context_)); }
  void fail(const std::string& message) {
    if (!reply_) return;
    webkit_script_message_reply_return_error_message(reply_.get(), message.c_str());
    reply_.reset();
  }

 private:
  void answer(JSCValue* value) {
    if (reply_) webkit_script_message_reply_return_value(reply_.get(), value);
    reply_.reset();
    g_object_unref(value);
  }
  std::unique_ptr<WebKitScriptMessageReply, ReplyUnref> reply_;
  JSCContext* context_;
};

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
  std::shared_ptr<Reply> reply;
};

void chooser_response_cb(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<ChooserCall> call(static_cast<ChooserCall*>(data));
  if (response == GTK_RESPONSE_ACCEPT) {
    g_autofree gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (path) {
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
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  if (!proposed.empty()) gtk_file_chooser_set_current_name(chooser, safe_file_name(proposed).c_str());
  for (const Filter& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& ext : f.extensions) {
      const std::string pattern = "*." + ext;
      gtk_file_filter_add_pattern(filter, pattern.c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
  g_signal_connect(dialog, "response", G_CALLBACK(chooser_response_cb),
                   new ChooserCall{std::move(reply)});
  gtk_widget_show(dialog);
  if (bridge().hook) bridge().hook(chooser);
}

// ---- writeText --------------------------------------------------------------

struct WriteJob {
  std::string path;
  std::string text;
  std::string error;
  std::shared_ptr<Reply> reply;
};

void write_thread_cb(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<WriteJob*>(data);
  job->error = write_text_atomically(job->path, job->text);
  g_task_return_boolean(task, TRUE);
}

void write_done_cb(GObject*, GAsyncResult* result, gpointer) {
  auto* job = static_cast<WriteJob*>(g_task_get_task_data(G_TASK(result)));
  if (job->error.empty())
    job->reply->answer_done();
  else
    job->reply->fail(job->error);
}

void write_text(std::shared_ptr<Reply> reply, std::string path, std::string text) {
  if (!bridge().granted.allows(path)) {
    reply->fail("forbidden path: " + path);
    return;
  }
  auto* job = new WriteJob{std::move(path), std::move(text), {}, std::move(reply)};
  g_autoptr(GTask) task = g_task_new(nullptr, nullptr, write_done_cb, nullptr);
  g_task_set_task_data(task, job, [](gpointer data) { delete static_cast<WriteJob*>(data); });
  g_task_run_in_thread(task, write_thread_cb);
}

// ---- openExternal -----------------------------------------------------------

void launch_done_cb(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<Reply>> reply(static_cast<std::shared_ptr<Reply>*>(data));
  g_autoptr(GError) error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error))
    (*reply)->answer_done();
  else
    (*reply)->fail(std::string("no handler could open the address: ") + error->message);
}

void open_external(std::shared_ptr<Reply> reply, const std::string& url) {
  if (!is_openable_address(url)) {
    reply->fail("Not allowed to open url " + url);
    return;
  }
  // Uses the desktop portal where the application runs confined, the
  // default handler of the address's scheme otherwise.
  g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, launch_done_cb,
                                          new std::shared_ptr<Reply>(std::move(reply)));
}

// ---- Messages ---------------------------------------------------------------

gboolean host_message_cb(WebKitUserContentManager*, JSCValue* message,
                         WebKitScriptMessageReply* raw_reply, gpointer) {
  auto reply = std::make_shared<Reply>(raw_reply, jsc_value_get_context(message));
  Bridge& b = bridge();
  // The request comes from the untrusted web process: check where it comes
  // from, then its shape, before acting on anything.
  const char* shown = b.view ? webkit_web_view_get_uri(b.view) : nullptr;
  std::optional<std::string> token;
  if (message && jsc_value_is_object(message)) token = text_of(message, "token");
  if (!shown || !is_app_address(shown) || !token || *token != b.token) {
    reply->fail("operation not allowed for this document");
    return TRUE;
  }
  const std::optional<std::string> op = text_of(message, "op");
  if (op == "chooseSavePath") {
    std::optional<std::string> proposed = text_of(message, "defaultPath");
    std::optional<std::vector<Filter>> filters = filters_of(message);
    if (!proposed || !filters) {
      reply->fail("chooseSavePath: the options are not valid");
      return TRUE;
    }
    choose_save_path(std::move(reply), *proposed, *filters);
  } else if (op == "writeText") {
    std::optional<std::string> path = text_of(message, "path"), text = text_of(message, "text");
    if (!path || !text) {
      reply->fail("writeText: path and text must be texts");
      return TRUE;
    }
    write_text(std::move(reply), std::move(*path), std::move(*text));
  } else if (op == "openExternal") {
    std::optional<std::string> url = text_of(message, "url");
    if (!url) {
      reply->fail("openExternal: the address must be a text");
      return TRUE;
    }
    open_external(std::move(reply), *url);
  } else {
    reply->fail((op ? *op : std::string("this operation")) + " is not allowed");
  }
  return TRUE;
}

std::string links_literal() {
  const std::pair<const char*, const char*> links[] = {
      {"web", build_links::kMakerWeb},
      {"webName", build_links::kMakerWebName},
      {"school", build_links::kSchool},
      {"card", build_links::kDonateCard},
      {"paypal", build_links::kDonatePaypal},
  };
  std::string out = "{";
  for (const auto& [name, value] : links) {
    if (out.size() > 1) out += ",";
    out += std::string(name) + ":\"";
    for (const char* c = value; *c; ++c) {
      const auto byte = static_cast<unsigned char>(*c);
      if (byte < 0x20 || *c == '"' || *c == '\\' || *c == '<') {
        char escaped[8];
        g_snprintf(escaped, sizeof escaped, "\\u%04x", byte);
        out += escaped;
      } else {
        out += *c;
      }
    }
    out += "\"";
  }
  return out + "}";
}

std::string replace_all(std::string text, std::string_view from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

void host_bridge_install(WebKitUserContentManager* manager, SaveChooserHook hook) {
  Bridge& b = bridge();
  g_autofree gchar* token = g_uuid_string_random();
  b.token = token;
  b.hook = std::move(hook);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(manager, kChannel,
                                                                              nullptr)) {
    g_critical("host_bridge_install: the channel '%s' is already registered", kChannel);
    return;
  }
  g_signal_connect(manager, "script-message-with-reply-received::veluneHost",
                   G_CALLBACK(host_message_cb), nullptr);
  const std::string source =
      replace_all(replace_all(kPageScript, "%TOKEN%", b.token), "%LINKS%", links_literal());
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

void host_bridge_attach(WebKitWebView* view, GtkWindow* parent) {
  Bridge& b = bridge();
  // Both are forgotten when they are destroyed, so a late message finds no
  // view and is refused.
  b.view = view;
  b.parent = parent;
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&b.view));
  g_object_add_weak_pointer(G_OBJECT(parent), reinterpret_cast<gpointer*>(&b.parent));
}

}  // namespace velune::bridge
