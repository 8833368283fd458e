// The same application with WebDriver automation allowed, a save dialog the
// tests can answer and, when VELUNE_TEST_PROXY is set, every network request
// sent through the tests' recording proxy. The release binary never enables
// any of these.
#include <glib.h>

#include "app.h"
#include "automation_seam.h"

int main() {
  const char* proxy = g_getenv("VELUNE_TEST_PROXY");
  return velune::run_application({.automation = true,
                                  .save_chooser_shown = velune::answer_save_chooser_from_test,
                                  .network_proxy = proxy ? proxy : ""});
}
