#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace velune {

struct RunOptions {
  // Only the automation build sets these: WebDriver may drive the window, and
  // the tests answer the save dialog.
  bool automation = false;
  // Only the automation build sets these, for a test's own HTTPS server: the
  // web view accepts this one certificate (a PEM file) for this one host.
  const char* trusted_certificate = nullptr;
  const char* trusted_certificate_host = nullptr;
  std::function<void(GtkFileChooser*)> save_chooser_shown;
  std::string network_proxy;
  // Native alert and confirm even under automation, and a hook run once the
  // window is shown (the tests answer those dialogs from it).
  bool native_dialogs = false;
  std::function<void(GtkWindow*)> window_shown;
  // Told the address of every navigation the window refuses.
  std::function<void(const char*)> navigation_refused;
};

// Builds the application, opens the main window and runs until it closes.
// Returns the process exit status: 0 after the window closed, 101 when the
// application cannot start.
int run_application(const RunOptions& options);

}  // namespace velune
