#pragma once

// The page's alert and confirm shown as native dialogs.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace velune::bridge {

// alert: a message dialog that does not hold the page's script. confirm: a
// question with OK and Cancel whose answer the script waits for, without a
// nested main loop. prompt stays the web view's own entry dialog. With
// `leave_to_webdriver` (a view driven by automation) every dialog stays the
// engine's own, so WebDriver can read and answer it.
void connect_script_dialogs(WebKitWebView* view, GtkWindow* parent, bool leave_to_webdriver);

}  // namespace velune::bridge
