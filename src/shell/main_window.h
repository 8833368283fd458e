#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/window_state.h"

namespace velune {

// The one top-level window and its web view, built from the window record.
// Closing hides the window at once and destroys the view only after the web
// process has handed its pending storage writes over, then calls `on_closed`.
// The window opens as it was left (size, position, maximised), kept in the
// key file `state_path`, and always fits the screen's work area.
// `navigation_refused`, when given, hears the address of every navigation
// the window turns away.
class MainWindow {
 public:
  MainWindow(WebKitWebContext* context, WebKitUserContentManager* content_manager,
             bool controlled_by_automation, std::string state_path,
             std::function<void()> on_closed,
             std::function<void(const char*)> navigation_refused = {});
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  bool ok() const { return view_ != nullptr; }
  WebKitWebView* view() const { return view_; }
  GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }
  void show();
  // Brings the window to the front, as a second start of the program does.
  void present();
  void request_close();

 private:
  static gboolean delete_event_cb(GtkWidget*, GdkEvent*, gpointer self);
  static void view_close_cb(WebKitWebView*, gpointer self);
  static void flushed_cb(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean flush_timeout_cb(gpointer self);
  static void web_process_terminated_cb(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer self);
  static void load_changed_cb(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean configure_cb(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean window_state_cb(GtkWidget*, GdkEventWindowState* event, gpointer self);
  void place_from_state();
  void save_state();
  void finish_close();

  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::function<void()> on_closed_;
  std::function<void(const char*)> navigation_refused_;
  std::string state_path_;
  WindowState state_;
  bool closing_ = false;
  bool closed_ = false;
  guint flush_timeout_ = 0;
  // When the web process last ended unexpectedly (monotonic microseconds),
  // and whether the reloaded page still has to say it was restarted.
  gint64 last_crash_ = 0;
  bool restart_note_pending_ = false;
  bool crash_message_pending_ = false;
  // Cancelled once the close goes ahead, so a late answer never reaches a
  // window that no longer exists.
  GCancellable* flush_cancellable_ = nullptr;
};

}  // namespace velune
