/* Puts rich text on the desktop's clipboard, as another program would after
 * a copy, and serves it until some other program takes the clipboard over or
 * the process is ended. Usage: offer-clipboard HTML PLAIN
 * Prints "ready" once the clipboard is owned. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

static const char* html_text;
static const char* plain_text;

enum { TARGET_HTML, TARGET_TEXT };

static void get_cb(GtkClipboard* clipboard, GtkSelectionData* data, guint info, gpointer user_data) {
  (void)clipboard;
  (void)user_data;
  if (info == TARGET_HTML)
    gtk_selection_data_set(data, gdk_atom_intern_static_string("text/html"), 8, (const guchar*)html_text,
                           (gint)strlen(html_text));
  else
    gtk_selection_data_set_text(data, plain_text, -1);
}

static void clear_cb(GtkClipboard* clipboard, gpointer user_data) {
  (void)clipboard;
  (void)user_data;
  gtk_main_quit();
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: offer-clipboard HTML PLAIN\n");
    return 2;
  }
  html_text = argv[1];
  plain_text = argv[2];
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "offer-clipboard: no display\n");
    return 1;
  }
  static const GtkTargetEntry targets[] = {
      {(gchar*)"text/html", 0, TARGET_HTML},
      {(gchar*)"UTF8_STRING", 0, TARGET_TEXT},
      {(gchar*)"text/plain;charset=utf-8", 0, TARGET_TEXT},
      {(gchar*)"text/plain", 0, TARGET_TEXT},
  };
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (!gtk_clipboard_set_with_data(clipboard, targets, G_N_ELEMENTS(targets), get_cb, clear_cb, NULL)) {
    fprintf(stderr, "offer-clipboard: could not own the clipboard\n");
    return 1;
  }
  /* The claim must have reached the X server before the test pastes, or the
   * paste can ask the previous owner (nobody) and get nothing. */
  gdk_display_sync(gdk_display_get_default());
  if (gdk_selection_owner_get(GDK_SELECTION_CLIPBOARD) == NULL) {
    fprintf(stderr, "offer-clipboard: the clipboard claim did not take\n");
    return 1;
  }
  printf("ready\n");
  fflush(stdout);
  gtk_main();
  return 0;
}
