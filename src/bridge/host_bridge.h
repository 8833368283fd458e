#pragma once

// The page's `__HOST__`: a native save dialog and folder chooser, writing
// the chosen file or a new folder of files inside the chosen folder, an open
// dialog and reading what it returned for an import, where a
// file the page offered as a download was saved, and opening addresses with
// the desktop's handler.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace velune::bridge {

// The open dialog's answer for its button that chooses the whole folder it
// shows rather than files in it.
constexpr int kImportFolderResponse = 1;

// Called with every save dialog, folder chooser and open dialog once it is shown. Only the automation build
// sets it, so the end-to-end tests can answer the real dialog.
using SaveChooserHook = std::function<void(GtkFileChooser*)>;

// Defines `__HOST__` (and the build's configured links) in the main frame of
// every document before its own scripts, and answers its messages. Call
// before the view loads anything; `attach` names the view and its window
// once they exist. Messages are honoured only while the view shows a
// document of the application's own origin, and only from the script
// injected into that document's main frame.
void host_bridge_install(WebKitUserContentManager* manager, SaveChooserHook hook = {});
void host_bridge_attach(WebKitWebView* view, GtkWindow* parent);
// Waits, running the main context, until every file the page asked to write
// is written (or has failed) and the page was answered. Call on the main
// thread before the process exits.
void host_bridge_finish_writes();

}  // namespace velune::bridge
