/*
 * Shows the page's alert and confirm as native GTK message dialogs over the app window, and leaves
 * other script dialogs to the web view. script_dialog_cb handles the view's script-dialog signal.
 * For confirm, it refs the WebKitScriptDialog and hands it to confirm_response_cb, which answers
 * it, closes it, drops that ref and destroys the GTK dialog.
 */
#include "bridge/script_dialogs.h"

#include "config.h"

namespace velune::bridge {

namespace {

GtkWidget* message_dialog(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons,
                          const char* text) {
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             type, buttons, "%s", text);
  gtk_window_set_title(GTK_WINDOW(dialog), config::kProductName);
  return dialog;
}

void confirm_response_cb(GtkDialog* dialog, gint response, gpointer data) {
  auto* script_dialog = static_cast<WebKitScriptDialog*>(data);
  // Any response but OK counts as Cancel, including closing the dialog's window.
  webkit_script_dialog_confirm_set_confirmed(script_dialog, response == GTK_RESPONSE_OK);
  webkit_script_dialog_close(script_dialog);
  webkit_script_dialog_unref(script_dialog);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

gboolean script_dialog_cb(WebKitWebView*, WebKitScriptDialog* dialog, gpointer parent) {
  auto* window = static_cast<GtkWindow*>(parent);
  const char* text = webkit_script_dialog_get_message(dialog);
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT: {
      // The engine's dialog is left unused, so alert() returns at once; this
      // one outlives a reload that follows it (the wipe's farewell).
      GtkWidget* message = message_dialog(window, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, text);
      g_signal_connect_swapped(message, "response", G_CALLBACK(gtk_widget_destroy), message);
      gtk_widget_show(message);
      return TRUE;
    }
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: {
      GtkWidget* question = message_dialog(window, GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, text);
      g_signal_connect(question, "response", G_CALLBACK(confirm_response_cb),
                       webkit_script_dialog_ref(dialog));
      gtk_widget_show(question);
      return TRUE;
    }
    default:
      // FALSE lets the web view show its own dialog, as it does for prompt.
      return FALSE;
  }
}

}  // namespace

void connect_script_dialogs(WebKitWebView* view, GtkWindow* parent, bool leave_to_webdriver) {
  if (leave_to_webdriver) return;
  g_signal_connect(view, "script-dialog", G_CALLBACK(script_dialog_cb), parent);
}

}  // namespace velune::bridge
