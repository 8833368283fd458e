/*
 * Runs a maintainer command when one is given, otherwise the application.
 */
#include "shell/app.h"
#include "update/update_cli.h"

int main(int argc, char** argv) {
  if (const auto status = velune::update::run_maintainer_command(argc, argv)) return *status;
  return velune::run_application({});
}
