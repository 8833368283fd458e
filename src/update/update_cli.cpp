/*
 * Implements the maintainer command-line options: run_maintainer_command matches argv against the
 * two accepted forms, and print_update_check runs one update check and waits for it. The check
 * builds an UpdateService, pushes a fresh GMainContext as the thread default before calling check,
 * and runs a main loop on that context until the completion callback prints the answer and quits
 * it.
 */
#include "update/update_cli.h"

#include <glib.h>

#include <cstdio>
#include <string_view>

#include "update/build_settings.h"

namespace velune::update {

int print_update_check(UpdateSettings settings, bool allow_older) {
  // The version is copied before `settings` is moved into the service, because the callback prints
  // it afterwards.
  const std::string current = settings.current_version;
  UpdateService service(std::move(settings));
  // A missing endpoint or key ends here with status 2, before any context or loop exists.
  if (const std::string problem = service.configuration_problem(); !problem.empty()) {
    std::fprintf(stderr, "velune: %s\n", problem.c_str());
    return 2;
  }
  g_autoptr(GMainContext) context = g_main_context_new();
  g_main_context_push_thread_default(context);
  g_autoptr(GMainLoop) loop = g_main_loop_new(context, FALSE);
  // Stays 1 unless the callback gets a successful result; both a no-newer-version answer and an
  // offered update set 0.
  int status = 1;
  RequestOptions options;
  options.allow_older = allow_older;
  service.check(options, [&](Result<std::optional<UpdateDescriptor>> result) {
    if (!result.ok()) {
      std::fprintf(stderr, "velune: no se pudo buscar una versión nueva: %s\n",
                   result.error().text.c_str());
    } else if (!result.value()) {
      std::printf("No hay una versión más nueva que la %s.\n", current.c_str());
      status = 0;
    } else {
      const UpdateDescriptor& update = *result.value();
      std::printf("Hay una versión nueva: %s (instalada: %s)\n", update.version.c_str(),
                  update.current_version.c_str());
      if (!update.date.empty()) std::printf("Fecha: %s\n", update.date.c_str());
      std::printf("Plataforma: %s\nPaquete: %s\n",
                  update.platform_key.empty() ? "(única)" : update.platform_key.c_str(),
                  update.url.c_str());
      if (!update.notes.empty()) std::printf("Notas:\n%s\n", update.notes.c_str());
      status = 0;
    }
    g_main_loop_quit(loop);
  });
  // Blocks until the callback quits the loop; the callback captures `status`, `loop` and `current`
  // by reference, and they stay alive only because of this wait.
  g_main_loop_run(loop);
  // Restores the thread's previous default context; it must pair with the push above.
  g_main_context_pop_thread_default(context);
  return status;
}

// Only exact forms count: `--version` alone, or `--check-update` alone or followed by
// `--allow-older`; any other first argument gives nothing, meaning no maintainer option was given.
std::optional<int> run_maintainer_command(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::string_view option = argv[1];
  if (option == "--version" && argc == 2) {
    std::printf("velune %s\n", build::kVersion);
    return 0;
  }
  if (option == "--check-update") {
    if (argc == 2) return print_update_check(built_in_settings(), false);
    if (argc == 3 && std::string_view(argv[2]) == "--allow-older") return print_update_check(built_in_settings(), true);
    // Any other argument after `--check-update` is a usage error with status 2.
    std::fprintf(stderr, "uso: velune --check-update [--allow-older]\n");
    return 2;
  }
  return std::nullopt;
}

}  // namespace velune::update
