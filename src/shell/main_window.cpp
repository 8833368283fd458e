#include "shell/main_window.h"

#include <glib/gstdio.h>

#include "bridge/page_channel.h"
#include "config.h"
#include "shell/navigation_policy.h"
#include "shell/packed_assets.h"

namespace velune {

namespace {

// Writes the page made before the close must not be lost with the view.
// Journal writes are script messages: the web process sends them to this
// process over the same ordered connection that later carries the answer to
// this script call, and the message handler queues each one in the store's
// worker the moment it arrives. So when the answer comes, every journal
// write issued before the close is queued, and the shutdown that follows
// the window's end drains that queue to disk (measured: a burst of journal
// saves followed at once by a close request or SIGTERM keeps them all).
// The page's few other values (theme, scale) live in the web view's own
// storage, which the web process hands to the network process; an IndexedDB
// query travels that connection in order, so its answer means those writes
// have arrived there too, and the network process commits them on shutdown.
constexpr char kFlushScript[] = R"JS(
return await new Promise((done) => {
  const finish = () => done(true);
  try { indexedDB.databases().then(finish, finish); } catch (e) { finish(); }
});
)JS";

// A hung or crashed web process must not keep the application open.
constexpr guint kFlushTimeoutMs = 3000;

// A web process that ends again this soon after a restart would only end
// again: the window shows a message instead of reloading in a loop.
constexpr gint64 kCrashLoopUs = 20 * G_USEC_PER_SEC;

// Tells the user, on the reloaded page, what happened. The journal is on
// disk, so nothing saved was lost; the editor restores its own draft.
constexpr char kRestartNoteScript[] = R"JS((function () {
  if (document.getElementById('velune-restart-note')) return;
  var note = document.createElement('div');
  note.id = 'velune-restart-note';
  note.setAttribute('role', 'status');
  note.style.cssText = 'position:fixed;left:50%;bottom:24px;transform:translateX(-50%);' +
    'z-index:2147483647;max-width:560px;padding:12px 16px;border-radius:10px;' +
    'background:#241c38;color:#f4effc;font:15px/1.4 system-ui,sans-serif;' +
    'box-shadow:0 6px 24px rgba(0,0,0,.35);display:flex;gap:12px;align-items:center';
  var text = document.createElement('span');
  text.textContent = 'Velune se cerró de forma inesperada y se ha vuelto a abrir. ' +
    'Lo que habías guardado está a salvo.';
  var close = document.createElement('button');
  close.type = 'button';
  close.textContent = 'Entendido';
  close.style.cssText = 'font:inherit;padding:4px 10px;border-radius:6px;border:1px solid #8f7fc0;' +
    'background:transparent;color:inherit;cursor:pointer';
  close.addEventListener('click', function () { note.remove(); });
  note.appendChild(text);
  note.appendChild(close);
  document.body.appendChild(note);
})();)JS";

constexpr char kCrashLoopPage[] = R"HTML(<!doctype html>
<html lang="es"><head><meta charset="utf-8"><title>@TITLE@</title>
<style>
body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;
background:#17122a;color:#f4effc;font:16px/1.5 system-ui,sans-serif}
main{max-width:560px;padding:32px}h1{font-size:22px;margin:0 0 12px}a{color:#c9b8ff}
</style></head><body><main id="velune-crash-message" role="alert">
<h1>Velune no puede mostrar tu diario ahora</h1>
<p>La parte de la ventana que dibuja el diario se ha cerrado dos veces seguidas, así que no
se vuelve a abrir sola. Todo lo que guardaste está en el disco.</p>
<p>Cierra esta ventana y vuelve a abrir Velune, o <a href="@ENTRY@">inténtalo
de nuevo aquí</a>.</p>
</main></body></html>)HTML";

WebKitSettings* create_settings() {
  return WEBKIT_SETTINGS(g_object_new(
      WEBKIT_TYPE_SETTINGS, "enable-developer-extras", FALSE, "enable-webgl", FALSE,
      "enable-media-stream", FALSE, "enable-webrtc", FALSE, "enable-encrypted-media", FALSE,
      "enable-back-forward-navigation-gestures", FALSE, "javascript-can-open-windows-automatically",
      FALSE,
      // A document needs no GPU: software rendering starts sooner and lighter.
      "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr));
}

using RefusedHook = std::function<void(const char*)>;

void refuse(WebKitPolicyDecision* decision, const char* uri, const RefusedHook& refused) {
  webkit_policy_decision_ignore(decision);
  if (refused) refused(uri ? uri : "");
}

gboolean decide_policy_cb(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  const RefusedHook& refused = *static_cast<const RefusedHook*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      // Covers the main frame and every sub-frame: nothing outside the
      // application's origin loads inside the window.
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(navigation);
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      const char* uri = webkit_uri_request_get_uri(request);
      if (is_app_address(uri))
        webkit_policy_decision_use(decision);
      // A file the page itself offers (a backup without the native dialog)
      // is only ever saved, never shown in place of the journal.
      else if (is_app_blob_address(uri))
        webkit_policy_decision_download(decision);
      else
        refuse(decision, uri, refused);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      refuse(decision, webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)),
             refused);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

gboolean permission_request_cb(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

// The page has its own interface scale; the view's zoom stays at 1.
void zoom_level_cb(WebKitWebView* view, GParamSpec*, gpointer) {
  if (webkit_web_view_get_zoom_level(view) != 1.0) webkit_web_view_set_zoom_level(view, 1.0);
}

// WebKitGTK leaves the undo and redo keys to the application: without this,
// Ctrl+Z does nothing in a text field or in the dream's body. The view hands
// every key the page did not take back to GTK, so connected after the view's
// own handler this sees only those keys, and only while the view has the
// focus; a page that answers one of these keys itself keeps it.
gboolean undo_redo_key_cb(GtkWidget* view, GdkEventKey* event, gpointer) {
  const guint mods = event->state & gtk_accelerator_get_default_mod_mask();
  const guint key = gdk_keyval_to_lower(event->keyval);
  const char* command = nullptr;
  if (key == GDK_KEY_z && mods == GDK_CONTROL_MASK)
    command = WEBKIT_EDITING_COMMAND_UNDO;
  else if ((key == GDK_KEY_z && mods == (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) ||
           (key == GDK_KEY_y && mods == GDK_CONTROL_MASK))
    command = WEBKIT_EDITING_COMMAND_REDO;
  if (!command) return FALSE;
  webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(view), command);
  return TRUE;
}

// The room a window manager's title bar and borders may take around the
// window's inner size; the frame itself is only known once the window is
// shown, too late for its first size.
constexpr WindowSize kFrameRoom{8, 48};

constexpr GdkWindowState kNotNormal = static_cast<GdkWindowState>(
    GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED);

void set_window_icon(GtkWindow* window) {
  const auto rgba = window_icon_rgba();
  g_autoptr(GdkPixbuf) icon = gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                       512, 512, 512 * 4, nullptr, nullptr);
  gtk_window_set_icon(window, icon);
}

}  // namespace

MainWindow::MainWindow(WebKitWebContext* context, WebKitUserContentManager* content_manager,
                       bool controlled_by_automation, std::string state_path,
                       std::function<void()> on_closed,
                       std::function<void(const char*)> navigation_refused)
    : on_closed_(std::move(on_closed)),
      navigation_refused_(std::move(navigation_refused)),
      state_path_(std::move(state_path)) {
  const auto& record = config::kMainWindow;
  // The window's class (X11) and application id (Wayland) are what a desktop
  // matches against the installed launcher and icon; both are read when the
  // window is realised.
  g_set_prgname(config::kAppId);
  gdk_set_program_class(config::kAppId);
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, record.title);
  gtk_window_set_role(window, record.label);
  place_from_state();
  // The themed name first: setting it drops any icon pixels, while the
  // embedded pixels (the same art) keep the window's icon where the
  // application is not installed in the icon theme.
  gtk_window_set_icon_name(window, config::kAppId);
  set_window_icon(window);

  g_autoptr(WebKitSettings) settings = create_settings();
  // The sound screen fetches a track before it calls play(), which takes the
  // call out of the click that asked for it; the default policy would then
  // refuse to start the sound the user just pressed for.
  g_autoptr(WebKitWebsitePolicies) policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  view_ = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content_manager,
      "settings", settings, "website-policies", policies, "is-controlled-by-automation",
      controlled_by_automation, nullptr));
  if (!view_) return;

  g_signal_connect(view_, "decide-policy", G_CALLBACK(decide_policy_cb), &navigation_refused_);
  g_signal_connect(view_, "permission-request", G_CALLBACK(permission_request_cb), nullptr);
  g_signal_connect(view_, "notify::zoom-level", G_CALLBACK(zoom_level_cb), nullptr);
  g_signal_connect(view_, "close", G_CALLBACK(view_close_cb), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(web_process_terminated_cb), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(load_changed_cb), this);
  g_signal_connect_after(view_, "key-press-event", G_CALLBACK(undo_redo_key_cb), nullptr);
  g_signal_connect(window_, "delete-event", G_CALLBACK(delete_event_cb), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(configure_cb), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(window_state_cb), this);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  webkit_web_view_load_uri(view_, entry_address());
}

MainWindow::~MainWindow() {
  if (flush_timeout_) g_source_remove(flush_timeout_);
  if (flush_cancellable_) {
    g_cancellable_cancel(flush_cancellable_);
    g_object_unref(flush_cancellable_);
  }
  if (window_) gtk_widget_destroy(window_);
}

void MainWindow::show() {
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void MainWindow::present() {
  if (window_ && !closing_) gtk_window_present(GTK_WINDOW(window_));
}

void MainWindow::request_close() {
  if (closing_) return;
  closing_ = true;
  save_state();
  gtk_widget_hide(window_);
  flush_timeout_ = g_timeout_add(kFlushTimeoutMs, flush_timeout_cb, this);
  flush_cancellable_ = g_cancellable_new();
  webkit_web_view_call_async_javascript_function(view_, kFlushScript, -1, nullptr, nullptr, nullptr,
                                                 flush_cancellable_, flushed_cb, this);
}

void MainWindow::place_from_state() {
  const auto& record = config::kMainWindow;
  gchar* text = nullptr;
  if (g_file_get_contents(state_path_.c_str(), &text, nullptr, nullptr)) {
    state_ = parse_window_state(text);
    g_free(text);
  }
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = nullptr;
  if (state_.position)
    monitor = gdk_display_get_monitor_at_point(display, state_.position->x, state_.position->y);
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, record.width + kFrameRoom.width, record.height + kFrameRoom.height};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  const WindowPlacement placement =
      place_window(state_, {area.x, area.y, area.width, area.height},
                   {record.width, record.height}, {record.min_width, record.min_height}, kFrameRoom);

  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_default_size(window, placement.size.width, placement.size.height);
  GdkGeometry hints{};
  hints.min_width = placement.minimum.width;
  hints.min_height = placement.minimum.height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  if (placement.position)
    gtk_window_move(window, placement.position->x, placement.position->y);
  else
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (placement.maximized) gtk_window_maximize(window);
  // What is kept next time starts from what this run opened with.
  state_.size = placement.size;
  state_.position = placement.position;
}

// The size and place of the window as the user left it, not as maximised.
gboolean MainWindow::configure_cb(GtkWidget* widget, GdkEventConfigure*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  if (window->closing_ || (gdk_window && (gdk_window_get_state(gdk_window) & kNotNormal)))
    return FALSE;
  int width = 0, height = 0, x = 0, y = 0;
  gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
  gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
  window->state_.size = WindowSize{width, height};
  window->state_.position = WindowPoint{x, y};
  return FALSE;
}

gboolean MainWindow::window_state_cb(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  if (!window->closing_)
    window->state_.maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
  return FALSE;
}

// Written whole under a temporary name and renamed into place, so a crash
// never leaves half a file; a failed write only costs the next start its
// remembered size.
void MainWindow::save_state() {
  g_autofree gchar* dir = g_path_get_dirname(state_path_.c_str());
  g_mkdir_with_parents(dir, 0700);
  const std::string text = window_state_to_key_file(state_);
  g_autoptr(GError) error = nullptr;
  if (!g_file_set_contents_full(state_path_.c_str(), text.data(), static_cast<gssize>(text.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error))
    g_warning("the window's size and place could not be kept for the next start: %s",
              error->message);
}

gboolean MainWindow::delete_event_cb(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<MainWindow*>(self)->request_close();
  return TRUE;
}

void MainWindow::view_close_cb(WebKitWebView*, gpointer self) {
  static_cast<MainWindow*>(self)->request_close();
}

void MainWindow::flushed_cb(GObject* view, GAsyncResult* result, gpointer self) {
  // The answer itself does not matter; an error means the web process is gone
  // and there is nothing left to wait for.
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  static_cast<MainWindow*>(self)->finish_close();
}

void MainWindow::web_process_terminated_cb(WebKitWebView* view,
                                           WebKitWebProcessTerminationReason reason,
                                           gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // During the close the flush answer (or its timeout) finishes the job.
  if (window->closing_ || reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const gint64 now = g_get_monotonic_time();
  const bool again = window->last_crash_ && now - window->last_crash_ < kCrashLoopUs;
  window->last_crash_ = now;
  g_warning("the web process ended unexpectedly (%s)%s",
            reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crash",
            again ? " again; showing a message instead of reloading" : "; reloading the page");
  if (again) {
    window->restart_note_pending_ = false;
    window->crash_message_pending_ = true;
    const std::string page =
        bridge::fill_page_script(kCrashLoopPage, {{"TITLE", config::kMainWindow.title},
                                                  {"ENTRY", entry_address()}});
    const std::string address = std::string(config::kOrigin) + "/fallo";
    webkit_web_view_load_alternate_html(view, page.c_str(), address.c_str(), nullptr);
    return;
  }
  window->restart_note_pending_ = true;
  webkit_web_view_load_uri(view, entry_address());
}

void MainWindow::load_changed_cb(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (window->crash_message_pending_) {
    window->crash_message_pending_ = false;
    g_message("the web process ended twice in a row: the window shows a message instead");
  }
  if (!window->restart_note_pending_) return;
  window->restart_note_pending_ = false;
  webkit_web_view_evaluate_javascript(
      view, kRestartNoteScript, -1, nullptr, nullptr, nullptr,
      [](GObject* object, GAsyncResult* result, gpointer) {
        g_autoptr(GError) error = nullptr;
        g_autoptr(JSCValue) value = webkit_web_view_evaluate_javascript_finish(
            WEBKIT_WEB_VIEW(object), result, &error);
        if (error)
          g_warning("the reloaded page could not show its restart note: %s", error->message);
        else
          g_message("the page was reloaded after the web process ended, and says so");
      },
      nullptr);
}

gboolean MainWindow::flush_timeout_cb(gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  window->flush_timeout_ = 0;
  window->finish_close();
  return G_SOURCE_REMOVE;
}

void MainWindow::finish_close() {
  if (closed_) return;
  closed_ = true;
  g_cancellable_cancel(flush_cancellable_);
  if (flush_timeout_) {
    g_source_remove(flush_timeout_);
    flush_timeout_ = 0;
  }
  gtk_widget_destroy(window_);
  window_ = nullptr;
  view_ = nullptr;
  if (on_closed_) on_closed_();
}

}  // namespace velune
