// The same application with WebDriver automation allowed, for the
// end-to-end tests. The release binary never enables automation and never
// reads the environment.
#include <glib.h>

#include "app.h"

int main() {
  // A test that serves media over HTTPS names its own certificate here; it
  // is trusted for that host and that run only.
  return velune::run_application({
      .automation = true,
      .trusted_certificate = g_getenv("VELUNE_TEST_TLS_CERT"),
      .trusted_certificate_host = g_getenv("VELUNE_TEST_TLS_HOST"),
  });
}
