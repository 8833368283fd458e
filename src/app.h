#pragma once

namespace velune {

struct RunOptions {
  // Only the automation build sets this: it lets WebDriver drive the window.
  bool automation = false;
  // Only the automation build sets these, for a test's own HTTPS server: the
  // web view accepts this one certificate (a PEM file) for this one host.
  const char* trusted_certificate = nullptr;
  const char* trusted_certificate_host = nullptr;
};

// Builds the application, opens the main window and runs until it closes.
// Returns the process exit status: 0 after the window closed, 101 when the
// application cannot start.
int run_application(const RunOptions& options);

}  // namespace velune
