/*
 * Looks up by name, in the library that gtkLibrary loads, the functions the file panel calls, and
 * hands them out as one table of pointers. resolve fills the table through a Resolver, which
 * remembers whether a lookup came back null, and filePanelGtk keeps the outcome. The table comes
 * whole or not at all, so a caller tests that one pointer and no single slot.
 */
#include "file_panel_gtk.hpp"

#include <optional>

#include "gtk_library.hpp"

namespace platform::detail {
namespace {

// Holds the library by reference, so it must not outlive it; resolve passes one that gtkLibrary
// keeps in a static.
class Resolver final {
 public:
  explicit Resolver(const DynamicLibrary& library) : library_(library) {}

  // F is deduced from the slot, so the pointer gets the signature GTK's headers declare. The
  // compiler cannot check that the name matches the slot: a wrong but existing name would be
  // called with the wrong signature.
  template <typename F>
  void operator()(F*& slot, const char* name) {
    slot = library_.function<F>(name);
    // Once false this stays false, whatever later lookups find.
    complete_ = complete_ && slot != nullptr;
  }

  [[nodiscard]] bool complete() const noexcept { return complete_; }

 private:
  const DynamicLibrary& library_;
  bool complete_ = true;
};

// A new function needs a field in FilePanelGtk and a line here. A field without its line stays
// null from the braces below, and complete() does not notice, since it knows only the slots it was
// given.
std::optional<FilePanelGtk> resolve() {
  const DynamicLibrary* library = gtkLibrary();
  if (library == nullptr) return std::nullopt;
  FilePanelGtk gtk{};
  Resolver take(*library);
  take(gtk.threadsInit, "gdk_threads_init");
  take(gtk.threadsEnter, "gdk_threads_enter");
  take(gtk.threadsLeave, "gdk_threads_leave");
  take(gtk.displayFlush, "gdk_display_flush");
  take(gtk.displayGetDefault, "gdk_display_get_default");
  take(gtk.socketGetType, "g_socket_get_type");
  take(gtk.typeClassRef, "g_type_class_ref");
  take(gtk.typeClassUnref, "g_type_class_unref");
  take(gtk.objectGet, "g_object_get");
  take(gtk.objectSet, "g_object_set");
  take(gtk.signalConnectData, "g_signal_connect_data");
  take(gtk.signalStopEmissionByName, "g_signal_stop_emission_by_name");
  take(gtk.free, "g_free");
  take(gtk.dgettext, "g_dgettext");
  take(gtk.filenameFromUri, "g_filename_from_uri");
  take(gtk.fileTest, "g_file_test");
  take(gtk.parseArgs, "gtk_parse_args");
  take(gtk.initCheck, "gtk_init_check");
  take(gtk.settingsGetDefault, "gtk_settings_get_default");
  take(gtk.widgetDestroy, "gtk_widget_destroy");
  take(gtk.widgetHide, "gtk_widget_hide");
  take(gtk.widgetGetDisplay, "gtk_widget_get_display");
  take(gtk.windowSetTitle, "gtk_window_set_title");
  take(gtk.windowSetWmclass, "gtk_window_set_wmclass");
  take(gtk.dialogRun, "gtk_dialog_run");
  take(gtk.dialogResponse, "gtk_dialog_response");
  take(gtk.dialogSetDefaultResponse, "gtk_dialog_set_default_response");
  take(gtk.fileChooserDialogNew, "gtk_file_chooser_dialog_new");
  take(gtk.fileChooserGetFilename, "gtk_file_chooser_get_filename");
  take(gtk.fileChooserSetDoOverwriteConfirmation, "gtk_file_chooser_set_do_overwrite_confirmation");
  take(gtk.fileChooserSetCurrentName, "gtk_file_chooser_set_current_name");
  take(gtk.fileChooserSetCreateFolders, "gtk_file_chooser_set_create_folders");
  take(gtk.fileChooserSetCurrentFolder, "gtk_file_chooser_set_current_folder");
  take(gtk.fileChooserSetFilter, "gtk_file_chooser_set_filter");
  take(gtk.fileFilterNew, "gtk_file_filter_new");
  take(gtk.fileFilterAddCustom, "gtk_file_filter_add_custom");
  if (!take.complete()) return std::nullopt;
  return gtk;
}

}  // namespace

const FilePanelGtk* filePanelGtk() {
  // A failure is kept as well: GTK installed while the process runs is not picked up.
  static const std::optional<FilePanelGtk> gtk = resolve();
  return gtk ? &*gtk : nullptr;
}

}  // namespace platform::detail
