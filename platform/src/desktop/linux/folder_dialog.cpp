/*
 * Shows GTK's folder chooser from within a task, turning the default context itself until the user
 * answers or the loop ends.
 */
#include <gtk/gtk.h>

#include "platform/src/desktop/linux/glib_helpers.h"
#include "platform/src/desktop/loop_folder_dialog.h"

namespace nimbrale::platform {

std::optional<Path> LoopFolderDialog::show(const std::string& title) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Annuler",
      GTK_RESPONSE_CANCEL, "_Choisir", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  std::optional<int> response;
  connect(dialog, "response", &response,
          [](GtkDialog*, int given, std::optional<int>* kept) { *kept = given; });
  // Closing the window still gives a response, though not the accepting one. TRUE only stops GTK
  // from destroying the dialog, which is read and destroyed below.
  connect(dialog, "delete-event", nullptr,
          [](GtkWidget*, GdkEvent*, gpointer) -> gboolean { return TRUE; });
  gtk_widget_show(dialog);

  // Not gtk_dialog_run, which would outlive the loop.
  while (!response && !loop_.ended()) g_main_context_iteration(nullptr, TRUE);

  g_autofree char* folder = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
  gtk_widget_destroy(dialog);
  // When the loop ended first, `response` is empty and also differs from accept.
  if (response != GTK_RESPONSE_ACCEPT || folder == nullptr) return std::nullopt;
  return Path(folder);
}

}  // namespace nimbrale::platform
