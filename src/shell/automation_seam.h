#pragma once

#include <gtk/gtk.h>

namespace velune {

// Lets an end-to-end test answer the real save dialog, folder chooser and
// open dialog of the automation build. When VELUNE_TEST_DIALOG_DIR names a directory, each
// one appends a line "shown<TAB>title<TAB>proposed name<TAB>filters" to
// chooser.log there, then waits for the test to write chooser.answer: one
// step per line, run in order and the file removed once read:
//   save /absolute/path   choose that file and press the save button
//   folder /absolute/path show that folder in the folder chooser and
//                         choose it, nothing inside it selected
//   open /absolute/path   in the open dialog: a folder is chosen whole
//                         with the dialog's folder button, a file is
//                         selected and opened
//   replace yes|no        answer the dialog's own replace question (logged
//                         as "asked<TAB>question")
//   cancel                close the dialog without a choice
void answer_save_chooser_from_test(GtkFileChooser* chooser);

// When VELUNE_TEST_DIALOG_DIR is set, watches the message dialogs shown over
// `window` (the page's alert and confirm): each one is logged to dialogs.log
// as "shown<TAB>alert|confirm<TAB>text" once it appears, and dialogs.answer
// holds one "ok" or "cancel" per line, each answering the oldest dialog still
// open (logged as "answered<TAB>text").
void answer_message_dialogs_from_test(GtkWindow* window);

// When VELUNE_TEST_DIALOG_DIR is set, every navigation the window refuses
// is logged to navigation.log there as "refused<TAB>address", so a test can
// wait for the refusal itself before it checks that nothing loaded.
void log_refused_navigation_for_test(const char* uri);

}  // namespace velune
