// The same application with WebDriver automation allowed, for the end-to-end
// tests, with their seams: a save dialog (and, when VELUNE_TEST_NATIVE_DIALOGS
// is set, native alert and confirm) the tests can answer; when
// VELUNE_TEST_PROXY is set, every network request sent through the tests'
// recording proxy; and a test's own HTTPS certificate, trusted for its one
// host (VELUNE_TEST_TLS_CERT, VELUNE_TEST_TLS_HOST); and, with VELUNE_TEST_NOW
// ("YYYY-MM-DDTHH:MM:SS", local), a journal clock that starts at that time,
// for the daily snapshots; with VELUNE_TEST_PART_DELAY_MS, every part of a
// long list read from the journal answered that much later; with
// VELUNE_TEST_IDLE_MS, the store's wait for an idle moment before the day's
// snapshot shortened (or lengthened) to that; every navigation the window
// refuses, logged beside the dialogs. The release binary never
// enables any of these and never reads the environment.
#include <glib.h>

#include <utility>

#include "bridge/storage_bridge.h"
#include "shell/app.h"
#include "shell/automation_seam.h"
#include "store/journal_store.h"

int main() {
  if (const char* now = g_getenv("VELUNE_TEST_NOW")) {
    velune::JournalClock clock = velune::journal_clock_starting_at(now);
    if (!clock) g_error("VELUNE_TEST_NOW is not a local time YYYY-MM-DDTHH:MM:SS: %s", now);
    velune::set_journal_clock_for_testing(std::move(clock));
  }
  if (const char* delay = g_getenv("VELUNE_TEST_PART_DELAY_MS"))
    velune::bridge::storage_bridge_delay_parts_for_testing(unsigned(g_ascii_strtoull(delay, nullptr, 10)));
  if (const char* idle = g_getenv("VELUNE_TEST_IDLE_MS"))
    velune::bridge::storage_bridge_idle_before_snapshot_for_testing(
        unsigned(g_ascii_strtoull(idle, nullptr, 10)));
  const char* proxy = g_getenv("VELUNE_TEST_PROXY");
  return velune::run_application({.automation = true,
                                  .trusted_certificate = g_getenv("VELUNE_TEST_TLS_CERT"),
                                  .trusted_certificate_host = g_getenv("VELUNE_TEST_TLS_HOST"),
                                  .save_chooser_shown = velune::answer_save_chooser_from_test,
                                  .network_proxy = proxy ? proxy : "",
                                  .native_dialogs = g_getenv("VELUNE_TEST_NATIVE_DIALOGS") != nullptr,
                                  .window_shown = velune::answer_message_dialogs_from_test,
                                  .navigation_refused = velune::log_refused_navigation_for_test});
}
