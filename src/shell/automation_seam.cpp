#include "shell/automation_seam.h"

#include <glib/gstdio.h>

#include "bridge/host_bridge.h"

#include <deque>
#include <string>

namespace velune {

namespace {

constexpr guint kPollMs = 50;

struct Session {
  GtkFileChooser* chooser;
  std::string dir;
  std::deque<std::string> steps;
  bool folder_asked = false;
};

void log_line(const Session& s, const std::string& line) {
  g_autofree gchar* path = g_build_filename(s.dir.c_str(), "chooser.log", nullptr);
  FILE* f = g_fopen(path, "a");
  if (!f) return;
  fprintf(f, "%s\n", line.c_str());
  fclose(f);
}

// The message dialog GTK shows over the chooser to ask about replacing.
GtkWidget* replace_question() {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* w = windows; w; w = w->next) {
    if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      found = GTK_WIDGET(w->data);
  }
  g_list_free(windows);
  return found;
}

gboolean poll_cb(gpointer data) {
  auto* s = static_cast<Session*>(data);
  if (s->steps.empty()) {
    g_autofree gchar* path = g_build_filename(s->dir.c_str(), "chooser.answer", nullptr);
    gchar* text = nullptr;
    if (!g_file_get_contents(path, &text, nullptr, nullptr)) return G_SOURCE_CONTINUE;
    g_unlink(path);
    g_auto(GStrv) lines = g_strsplit(text, "\n", -1);
    g_free(text);
    for (char** l = lines; *l; ++l)
      if (**l) s->steps.emplace_back(*l);
    return G_SOURCE_CONTINUE;
  }
  const std::string step = s->steps.front();
  GtkDialog* dialog = GTK_DIALOG(s->chooser);
  if (step.rfind("save ", 0) == 0) {
    const std::string file = step.substr(5);
    g_autofree gchar* folder = g_path_get_dirname(file.c_str());
    g_autofree gchar* name = g_path_get_basename(file.c_str());
    // A new chooser opens on a folder of its own and changes folder only as
    // its main loop turns: pressing its button before it shows the folder
    // named would save (and ask about replacing) somewhere else.
    g_autofree gchar* shown = gtk_file_chooser_get_current_folder(s->chooser);
    if (!shown || g_strcmp0(shown, folder) != 0) {
      if (!s->folder_asked) gtk_file_chooser_set_current_folder(s->chooser, folder);
      s->folder_asked = true;
      return G_SOURCE_CONTINUE;
    }
    s->folder_asked = false;
    gtk_file_chooser_set_current_name(s->chooser, name);
    s->steps.pop_front();
    // The button, not gtk_dialog_response(), so the dialog's own checks
    // (the replace question) run as they do for a user. It is pressed from
    // a source of its own: the replace question runs a nested main loop, in
    // which this polling source must keep running to answer it.
    GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_ACCEPT);
    if (button)
      g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, +[](gpointer b) -> gboolean {
        gtk_button_clicked(GTK_BUTTON(b));
        return G_SOURCE_REMOVE;
      }, g_object_ref(button), g_object_unref);
    return G_SOURCE_CONTINUE;
  }
  if (step.rfind("folder ", 0) == 0) {
    // The folder chooser answers the folder it shows when nothing inside it
    // is selected. It asks the user nothing more, so once it shows the
    // folder the test named, it is answered as its button would.
    const std::string folder = step.substr(7);
    g_autofree gchar* shown = gtk_file_chooser_get_current_folder(s->chooser);
    if (!shown || folder != shown) {
      if (!s->folder_asked) gtk_file_chooser_set_current_folder(s->chooser, folder.c_str());
      s->folder_asked = true;
      return G_SOURCE_CONTINUE;
    }
    s->folder_asked = false;
    s->steps.pop_front();
    gtk_file_chooser_unselect_all(s->chooser);
    gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
    return G_SOURCE_CONTINUE;
  }
  if (step.rfind("open ", 0) == 0) {
    // The open dialog: a folder is chosen whole with the dialog's folder
    // button once the dialog shows it; a file is selected once its folder is
    // shown, and the open button pressed once the dialog reports it selected.
    const std::string target = step.substr(5);
    const bool whole_folder = g_file_test(target.c_str(), G_FILE_TEST_IS_DIR);
    g_autofree gchar* folder = whole_folder ? g_strdup(target.c_str()) : g_path_get_dirname(target.c_str());
    g_autofree gchar* shown = gtk_file_chooser_get_current_folder(s->chooser);
    if (!shown || g_strcmp0(shown, folder) != 0) {
      if (!s->folder_asked) gtk_file_chooser_set_current_folder(s->chooser, folder);
      s->folder_asked = true;
      return G_SOURCE_CONTINUE;
    }
    if (!whole_folder) {
      g_autofree gchar* selected = gtk_file_chooser_get_filename(s->chooser);
      if (g_strcmp0(selected, target.c_str()) != 0) {
        gtk_file_chooser_select_filename(s->chooser, target.c_str());
        return G_SOURCE_CONTINUE;
      }
    }
    s->folder_asked = false;
    s->steps.pop_front();
    if (whole_folder) gtk_file_chooser_unselect_all(s->chooser);
    gtk_dialog_response(dialog, whole_folder ? bridge::kImportFolderResponse : GTK_RESPONSE_ACCEPT);
    return G_SOURCE_CONTINUE;
  }
  if (step.rfind("replace ", 0) == 0) {
    GtkWidget* question = replace_question();
    if (!question) return G_SOURCE_CONTINUE;
    g_autofree gchar* text = nullptr;
    g_object_get(question, "text", &text, nullptr);
    log_line(*s, std::string("asked\t") + (text ? text : ""));
    s->steps.pop_front();
    gtk_dialog_response(GTK_DIALOG(question),
                        step == "replace yes" ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
    return G_SOURCE_CONTINUE;
  }
  s->steps.pop_front();
  if (step == "cancel") gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
  return G_SOURCE_CONTINUE;
}

struct MessageWatch {
  GtkWindow* window;
  std::string dir;
  std::deque<GtkWidget*> open;  // oldest first
  std::deque<std::string> answers;
};

void append_to(const std::string& dir, const char* file, const std::string& line) {
  g_autofree gchar* path = g_build_filename(dir.c_str(), file, nullptr);
  FILE* f = g_fopen(path, "a");
  if (!f) return;
  fprintf(f, "%s\n", line.c_str());
  fclose(f);
}

std::string message_text(GtkWidget* dialog) {
  g_autofree gchar* text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  return text ? text : "";
}

gboolean watch_messages_cb(gpointer data) {
  auto* w = static_cast<MessageWatch*>(data);
  GList* windows = gtk_window_list_toplevels();
  for (GList* l = windows; l; l = l->next) {
    GtkWidget* widget = GTK_WIDGET(l->data);
    if (!GTK_IS_MESSAGE_DIALOG(widget) || !gtk_widget_get_visible(widget) ||
        gtk_window_get_transient_for(GTK_WINDOW(widget)) != w->window)
      continue;
    if (g_object_get_data(G_OBJECT(widget), "velune-test-seen")) continue;
    g_object_set_data(G_OBJECT(widget), "velune-test-seen", GINT_TO_POINTER(1));
    GtkMessageType type = GTK_MESSAGE_OTHER;
    g_object_get(widget, "message-type", &type, nullptr);
    append_to(w->dir, "dialogs.log",
              std::string("shown\t") + (type == GTK_MESSAGE_QUESTION ? "confirm" : "alert") + "\t" +
                  message_text(widget));
    w->open.push_back(GTK_WIDGET(g_object_ref(widget)));
  }
  g_list_free(windows);

  g_autofree gchar* path = g_build_filename(w->dir.c_str(), "dialogs.answer", nullptr);
  gchar* text = nullptr;
  if (g_file_get_contents(path, &text, nullptr, nullptr)) {
    g_unlink(path);
    g_auto(GStrv) lines = g_strsplit(text, "\n", -1);
    g_free(text);
    for (char** line = lines; *line; ++line)
      if (**line) w->answers.emplace_back(*line);
  }
  while (!w->answers.empty() && !w->open.empty()) {
    GtkWidget* dialog = w->open.front();
    w->open.pop_front();
    const std::string answer = w->answers.front();
    w->answers.pop_front();
    append_to(w->dir, "dialogs.log", "answered\t" + message_text(dialog));
    gtk_dialog_response(GTK_DIALOG(dialog), answer == "ok" ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
    g_object_unref(dialog);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

void answer_message_dialogs_from_test(GtkWindow* window) {
  const char* dir = g_getenv("VELUNE_TEST_DIALOG_DIR");
  if (!dir || !*dir) return;
  // Lives as long as the process: the window it watches is the only one.
  g_timeout_add(kPollMs, watch_messages_cb, new MessageWatch{window, dir, {}, {}});
}

void log_refused_navigation_for_test(const char* uri) {
  const char* dir = g_getenv("VELUNE_TEST_DIALOG_DIR");
  if (!dir || !*dir) return;
  append_to(dir, "navigation.log", std::string("refused\t") + uri);
}

void answer_save_chooser_from_test(GtkFileChooser* chooser) {
  const char* dir = g_getenv("VELUNE_TEST_DIALOG_DIR");
  if (!dir || !*dir) return;
  auto* s = new Session{chooser, dir, {}, false};
  std::string filters;
  GSList* list = gtk_file_chooser_list_filters(chooser);
  for (GSList* f = list; f; f = f->next) {
    if (!filters.empty()) filters += ",";
    filters += gtk_file_filter_get_name(GTK_FILE_FILTER(f->data));
  }
  g_slist_free(list);
  g_autofree gchar* name = gtk_file_chooser_get_current_name(chooser);
  log_line(*s, std::string("shown\t") + gtk_window_get_title(GTK_WINDOW(chooser)) + "\t" +
                   (name ? name : "") + "\t" + filters);
  const guint source = g_timeout_add(kPollMs, poll_cb, s);
  // The dialog's end ends the session.
  g_object_set_data_full(G_OBJECT(chooser), "velune-test-session", s, [](gpointer data) {
    delete static_cast<Session*>(data);
  });
  g_signal_connect_swapped(chooser, "destroy", G_CALLBACK(+[](gpointer id) {
                             g_source_remove(GPOINTER_TO_UINT(id));
                           }),
                           GUINT_TO_POINTER(source));
}

}  // namespace velune
