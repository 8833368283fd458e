// The same application with WebDriver automation allowed, and a save dialog
// the tests can answer, for the end-to-end tests. The release binary never
// enables either.
#include "app.h"
#include "automation_seam.h"

int main() {
  return velune::run_application(
      {.automation = true, .save_chooser_shown = velune::answer_save_chooser_from_test});
}
