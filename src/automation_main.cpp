// The same application with WebDriver automation allowed, for the end-to-end
// tests, with their seams: a save dialog (and, when VELUNE_TEST_NATIVE_DIALOGS
// is set, native alert and confirm) the tests can answer; when
// VELUNE_TEST_PROXY is set, every network request sent through the tests'
// recording proxy; and a test's own HTTPS certificate, trusted for its one
// host (VELUNE_TEST_TLS_CERT, VELUNE_TEST_TLS_HOST). The release binary never
// enables any of these and never reads the environment.
#include <glib.h>

#include "app.h"
#include "automation_seam.h"

int main() {
  const char* proxy = g_getenv("VELUNE_TEST_PROXY");
  return velune::run_application({.automation = true,
                                  .trusted_certificate = g_getenv("VELUNE_TEST_TLS_CERT"),
                                  .trusted_certificate_host = g_getenv("VELUNE_TEST_TLS_HOST"),
                                  .save_chooser_shown = velune::answer_save_chooser_from_test,
                                  .network_proxy = proxy ? proxy : "",
                                  .native_dialogs = g_getenv("VELUNE_TEST_NATIVE_DIALOGS") != nullptr,
                                  .window_shown = velune::answer_message_dialogs_from_test});
}
