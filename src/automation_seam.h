#pragma once

#include <gtk/gtk.h>

namespace velune {

// Lets an end-to-end test answer the real save dialog of the automation
// build. When VELUNE_TEST_DIALOG_DIR names a directory, every save dialog
// appends a line "shown<TAB>title<TAB>proposed name<TAB>filters" to
// chooser.log there, then waits for the test to write chooser.answer: one
// step per line, run in order and the file removed once read:
//   save /absolute/path   choose that file and press the save button
//   replace yes|no        answer the dialog's own replace question (logged
//                         as "asked<TAB>question")
//   cancel                close the dialog without a choice
void answer_save_chooser_from_test(GtkFileChooser* chooser);

}  // namespace velune
