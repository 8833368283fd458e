// Places a durable `window.storage` on the page, backed by the native journal
// store, so the journal does not depend on the web view's own storage.
#pragma once

#include <string>

typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;

namespace velune::bridge {

// Registers the message channel on `manager` and adds the script that
// defines `window.storage` in the top frame before the page's own scripts.
// `database_path` is the journal file; its directory must exist. The file is
// opened off the main thread when the page first uses the store.
void storage_bridge_install(WebKitUserContentManager* manager, std::string database_path);

// The view whose main frame may use the store. Until it is attached, and
// for any message but one from the script injected into its main frame
// while it shows the application's own document, every request is refused.
void storage_bridge_attach(WebKitWebView* view);

// Finishes every queued store operation and closes the journal. Call it on
// the main thread when the window closes, before the process exits; requests
// that arrive later are refused with a text saying the journal is closed.
void storage_bridge_shutdown();

// Test seam of the automation build: every part of a list (getListPart) is
// answered this many milliseconds late, so a test can act while a long
// journal is still being read.
void storage_bridge_delay_parts_for_testing(unsigned milliseconds);

// Test seam of the automation build: how long the store waits idle before
// the day's snapshot. Call before storage_bridge_install.
void storage_bridge_idle_before_snapshot_for_testing(unsigned milliseconds);

}  // namespace velune::bridge
