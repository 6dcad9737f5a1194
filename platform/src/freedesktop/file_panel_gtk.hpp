#pragma once

// GTK's headers give the types, constants and signatures only: every call
// goes through the functions below, found in the GTK that the process loads
// at run time, so that the bridge library links no GTK and loads where none
// is installed. GTK's cast macros call its type functions and so are not
// used; pointers are converted through void*.
//
// gdk_threads_enter and gdk_threads_leave are deprecated, yet they are the
// lock Java's AWT takes around its GTK calls, so the file panel takes it too.
#define GDK_DISABLE_DEPRECATION_WARNINGS
#include <gtk/gtk.h>

namespace platform::detail {

// The GTK 3, GDK and GLib functions the file panel calls, typed as GTK's
// headers declare them.
struct FilePanelGtk {
  decltype(&gdk_threads_init) threadsInit;
  decltype(&gdk_threads_enter) threadsEnter;
  decltype(&gdk_threads_leave) threadsLeave;
  decltype(&gdk_display_flush) displayFlush;
  decltype(&gdk_display_get_default) displayGetDefault;
  decltype(&g_socket_get_type) socketGetType;
  decltype(&g_type_class_ref) typeClassRef;
  decltype(&g_type_class_unref) typeClassUnref;
  decltype(&g_object_get) objectGet;
  decltype(&g_object_set) objectSet;
  decltype(&g_signal_connect_data) signalConnectData;
  decltype(&g_signal_stop_emission_by_name) signalStopEmissionByName;
  decltype(&g_free) free;
  decltype(&g_dgettext) dgettext;
  decltype(&g_filename_from_uri) filenameFromUri;
  decltype(&g_file_test) fileTest;
  decltype(&gtk_parse_args) parseArgs;
  decltype(&gtk_init_check) initCheck;
  decltype(&gtk_settings_get_default) settingsGetDefault;
  decltype(&gtk_widget_destroy) widgetDestroy;
  decltype(&gtk_widget_hide) widgetHide;
  decltype(&gtk_widget_get_display) widgetGetDisplay;
  decltype(&gtk_window_set_title) windowSetTitle;
  decltype(&gtk_window_set_wmclass) windowSetWmclass;
  decltype(&gtk_dialog_run) dialogRun;
  decltype(&gtk_dialog_response) dialogResponse;
  decltype(&gtk_dialog_set_default_response) dialogSetDefaultResponse;
  decltype(&gtk_file_chooser_dialog_new) fileChooserDialogNew;
  decltype(&gtk_file_chooser_get_filename) fileChooserGetFilename;
  decltype(&gtk_file_chooser_set_do_overwrite_confirmation) fileChooserSetDoOverwriteConfirmation;
  decltype(&gtk_file_chooser_set_current_name) fileChooserSetCurrentName;
  decltype(&gtk_file_chooser_set_create_folders) fileChooserSetCreateFolders;
  decltype(&gtk_file_chooser_set_current_folder) fileChooserSetCurrentFolder;
  decltype(&gtk_file_chooser_set_filter) fileChooserSetFilter;
  decltype(&gtk_file_filter_new) fileFilterNew;
  decltype(&gtk_file_filter_add_custom) fileFilterAddCustom;
};

// The functions, resolved once, on the first call from any thread; null
// when GTK is missing or lacks one of them.
const FilePanelGtk* filePanelGtk();

}  // namespace platform::detail
