// The same application with WebDriver automation allowed, for the
// end-to-end tests. The release binary never enables automation.
#include "app.h"

int main() { return velune::run_application({.automation = true}); }
