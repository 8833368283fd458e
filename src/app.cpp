/*
 * Starts the application: checks for a display and the packed documents, builds the web context
 * (trusting one certificate when both certificate options are set), installs the storage and host
 * bridges into a content manager, then creates the main window, connects its dialogs and
 * automation, and runs the GTK main loop until the window's close callback quits it. The bridges
 * go into the content manager before the window is built from it. The window is destroyed before
 * the storage bridge shuts down. Each start failure prints to stderr and returns 101.
 */
#include "app.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>

#include "bridge/downloads.h"
#include "bridge/host_bridge.h"
#include "bridge/script_dialogs.h"
#include "config.h"
#include "main_window.h"
#include "packed_assets.h"
#include "storage_bridge.h"
#include "web_context.h"

namespace velune {

namespace {

constexpr int kStartFailure = 101;

// The caller returns this value directly, so it becomes the process exit status.
int fail_start(const char* what) {
  std::fprintf(stderr, "velune: no se puede iniciar: %s\n", what);
  return kStartFailure;
}

// Gives a WebDriver session the product name and version, and answers its request for a web view
// with the main window's view. The window pointer stays valid until window.reset() after the main
// loop.
void automation_started_cb(WebKitWebContext*, WebKitAutomationSession* session, gpointer window) {
  g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
  webkit_application_info_set_name(info, config::kProductName);
  webkit_application_info_set_version(info, config::kVersionMajor, config::kVersionMinor,
                                      config::kVersionPatch);
  webkit_automation_session_set_application_info(session, info);
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession*, gpointer w) -> WebKitWebView* {
                     return static_cast<MainWindow*>(w)->view();
                   }),
                   window);
}

}  // namespace

int run_application(const RunOptions& options) {
  if (!gtk_init_check(nullptr, nullptr))
    return fail_start("no hay pantalla disponible (no display); ¿está definida DISPLAY?");

  // Static, so the table lives for the whole process, longer than the context built from it.
  static const PackedAssets assets;
  if (assets.entries().empty() || !assets.find("/index.html"))
    return fail_start("la tabla de documentos empaquetados está vacía");

  g_autoptr(WebKitWebContext) context = create_web_context(assets, options.automation, options.network_proxy);
  // Both values are needed; either one alone is ignored.
  if (options.trusted_certificate && options.trusted_certificate_host) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GTlsCertificate) certificate =
        g_tls_certificate_new_from_file(options.trusted_certificate, &error);
    if (!certificate) return fail_start(error->message);
    webkit_web_context_allow_tls_certificate_for_host(context, certificate,
                                                      options.trusted_certificate_host);
  }
  g_autoptr(WebKitUserContentManager) content_manager = webkit_user_content_manager_new();
  g_autofree gchar* journal_path =
      g_build_filename(app_data_dir().c_str(), "journal.sqlite3", nullptr);
  storage_bridge_install(content_manager, journal_path);
  bridge::host_bridge_install(content_manager, options.save_chooser_shown);
  bridge::save_downloads_to_download_folder(context);

  // The close callback ends gtk_main below; the rest of this function runs only after that.
  auto window = std::make_unique<MainWindow>(context, content_manager, options.automation,
                                             [] { gtk_main_quit(); });
  if (!window->ok()) return fail_start("no se pudo crear la vista web");
  bridge::host_bridge_attach(window->view(), window->gtk_window());
  bridge::connect_script_dialogs(window->view(), window->gtk_window(),
                                 options.automation && !options.native_dialogs);
  if (options.automation)
    g_signal_connect(context, "automation-started", G_CALLBACK(automation_started_cb),
                     window.get());

  window->show();
  if (options.window_shown) options.window_shown(window->gtk_window());
  gtk_main();
  // The window and its view are destroyed here, before the storage bridge is shut down.
  window.reset();
  // Every write the page was promised is on disk before the process ends.
  storage_bridge_shutdown();
  return 0;
}

}  // namespace velune
