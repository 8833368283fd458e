#include "shell/app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "bridge/downloads.h"
#include "bridge/host_bridge.h"
#include "bridge/script_dialogs.h"
#include "config.h"
#include "shell/instance_lock.h"
#include "shell/main_window.h"
#include "shell/packed_assets.h"
#include "bridge/storage_bridge.h"
#include "shell/web_context.h"
#include "sync/sync_service.h"

namespace velune {

namespace {

constexpr int kStartFailure = 101;

int fail_start(const char* what) {
  std::fprintf(stderr, "velune: no se puede iniciar: %s\n", what);
  return kStartFailure;
}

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

// What the primary instance owns while it runs.
struct Shell {
  const RunOptions& options;
  const PackedAssets& assets;
  GtkApplication* app;
  std::unique_ptr<InstanceLock> lock{};
  WebKitWebContext* context = nullptr;
  WebKitUserContentManager* content_manager = nullptr;
  std::unique_ptr<MainWindow> window{};
  int status = 0;

  ~Shell() {
    if (content_manager) g_object_unref(content_manager);
    if (context) g_object_unref(context);
  }
};

// Runs only in the first start. Without a session bus (or with another one
// on the same home folder) the application's name cannot tell whether
// another start runs; the lock on the data directory still keeps a second
// window off the journal.
void startup_cb(GApplication* application, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  const std::string data_dir = app_data_dir();
  g_autofree gchar* lock_path = g_build_filename(data_dir.c_str(), "velune.lock", nullptr);
  shell->lock = std::make_unique<InstanceLock>(lock_path);
  if (shell->lock->taken_by_another()) {
    std::fprintf(stderr,
                 "velune: Velune ya está abierto con este diario en otra ventana; usa esa "
                 "ventana. No se abre otra para que no se pisen los cambios.\n");
    g_application_quit(application);
    return;
  }

  const RunOptions& options = shell->options;
  shell->context =
      create_web_context(shell->assets, options.automation, options.network_proxy);
  if (options.trusted_certificate && options.trusted_certificate_host) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GTlsCertificate) certificate =
        g_tls_certificate_new_from_file(options.trusted_certificate, &error);
    if (!certificate) {
      shell->status = fail_start(error->message);
      g_application_quit(application);
      return;
    }
    webkit_web_context_allow_tls_certificate_for_host(shell->context, certificate,
                                                      options.trusted_certificate_host);
  }
  shell->content_manager = webkit_user_content_manager_new();
  g_autofree gchar* journal_path = g_build_filename(data_dir.c_str(), "journal.sqlite3", nullptr);
  bridge::storage_bridge_install(shell->content_manager, journal_path);
  g_autofree gchar* sync_path = g_build_filename(data_dir.c_str(), "sync.sqlite3", nullptr);
  sync::sync_service_install(sync_path, [](sync::Task task, std::function<void(StoreResult)> done) {
    bridge::storage_bridge_run_task(std::move(task), std::move(done));
  });
  bridge::storage_bridge_on_change([] { sync::sync_service_journal_changed(); });
  bridge::host_bridge_install(shell->content_manager, options.save_chooser_shown);
  bridge::save_downloads_to_download_folder(shell->context);

  g_autofree gchar* state_path =
      g_build_filename(app_config_dir().c_str(), "window-state.ini", nullptr);
  shell->window = std::make_unique<MainWindow>(shell->context, shell->content_manager,
                                               shell->options.automation, state_path,
                                               [application] { g_application_quit(application); },
                                               options.navigation_refused);
  if (!shell->window->ok()) {
    shell->status = fail_start("no se pudo crear la vista web");
    shell->window.reset();
    g_application_quit(application);
    return;
  }
  bridge::host_bridge_attach(shell->window->view(), shell->window->gtk_window());
  bridge::storage_bridge_attach(shell->window->view());
  bridge::connect_script_dialogs(shell->window->view(), shell->window->gtk_window(),
                                 options.automation && !options.native_dialogs);
  if (options.automation)
    g_signal_connect(shell->context, "automation-started", G_CALLBACK(automation_started_cb),
                     shell->window.get());
  gtk_application_add_window(shell->app, shell->window->gtk_window());
  shell->window->show();
  if (options.window_shown) options.window_shown(shell->window->gtk_window());
}

// The first start activates itself; every later start reaches it through
// the application's name on the session bus, and its window comes to the
// front while the later start leaves with status 0.
void activate_cb(GApplication*, gpointer data) {
  if (MainWindow* window = static_cast<Shell*>(data)->window.get()) window->present();
}

// Logging out, Ctrl+C in a terminal and a closed terminal take the same
// ordered close as the window's close button, so every write the page was
// promised reaches the disk first.
gboolean close_signal_cb(gpointer data) {
  if (MainWindow* window = static_cast<Shell*>(data)->window.get()) window->request_close();
  return G_SOURCE_CONTINUE;
}

}  // namespace

int run_application(const RunOptions& options) {
  if (!gtk_init_check(nullptr, nullptr))
    return fail_start("no hay pantalla disponible (no display); ¿está definida DISPLAY?");

  static const PackedAssets assets;
  if (assets.entries().empty() || !assets.find("/index.html"))
    return fail_start("la tabla de documentos empaquetados está vacía");

  g_autoptr(GtkApplication) app = gtk_application_new(config::kAppId, G_APPLICATION_DEFAULT_FLAGS);
  Shell shell{options, assets, app};
  g_signal_connect(app, "startup", G_CALLBACK(startup_cb), &shell);
  g_signal_connect(app, "activate", G_CALLBACK(activate_cb), &shell);
  guint signal_sources[3];
  int count = 0;
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    signal_sources[count++] = g_unix_signal_add(signal, close_signal_cb, &shell);

  // No command-line arguments are read.
  const int status = g_application_run(G_APPLICATION(app), 0, nullptr);
  for (guint source : signal_sources) g_source_remove(source);
  shell.window.reset();
  // Every write the page was promised is on disk before the process ends.
  bridge::host_bridge_finish_writes();
  bridge::storage_bridge_shutdown();
  return shell.status ? shell.status : status;
}

}  // namespace velune
