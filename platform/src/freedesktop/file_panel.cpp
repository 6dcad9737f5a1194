#include "platform/file_panel.hpp"

// The panel is GTK 3's file chooser; its main event loop is GTK's default
// main context. GTK is loaded when a panel is first asked for, so that the
// bridge library loads on a desktop without it.
#include <X11/Xlib.h>
#include <signal.h>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

#include "file_panel_gtk.hpp"
#include "gtk_library.hpp"
#include "injected_answers.hpp"
#include "platform/exception.hpp"
#include "x_display.hpp"

namespace platform {
namespace {

constexpr char kGtkDomain[] = "gtk30";

// GTK's functions, once runFilePanel has found them.
const detail::FilePanelGtk& gtk() { return *detail::filePanelGtk(); }

// What GTK's cast macros would do, without their calls into GTK.
template <typename T>
T* as(void* object) {
  return static_cast<T*>(object);
}

// GTK is one per process and may have been started by AWT already, in which
// case gtk_init_check returns at once. A failed start is tried again next
// time: a display may have come up meanwhile.
bool startGtk() {
  static std::mutex mutex;
  static bool started = false;
  const std::lock_guard lock(mutex);
  if (started) return true;
  // gtk_init_check installs X error handlers of its own. AWT's, when AWT
  // came first, must stay in force, or an X error that AWT ignores would end
  // the process. When none was installed, GTK's stay: Xlib's default ends the
  // process at the first error, even one GTK traps and expects. Xlib tells a
  // handler only by replacing it, so Xlib's default is in force for a few
  // calls; while GTK starts, AWT's errors reach GTK's handler, which ignores
  // errors of displays it did not open.
  const XErrorHandler errorHandler = XSetErrorHandler(nullptr);
  const XErrorHandler defaultErrorHandler = XSetErrorHandler(errorHandler);
  const XIOErrorHandler ioErrorHandler = XSetIOErrorHandler(nullptr);
  const XIOErrorHandler defaultIoErrorHandler = XSetIOErrorHandler(ioErrorHandler);
  // GIO, when its socket class is first made, and GTK, when it reads its
  // options, ignore SIGPIPE. The Java VM owns that signal, so its handler
  // comes back after each, before GTK opens the display: the moment the VM's
  // -Xcheck:jni might notice stays under a few milliseconds.
  struct sigaction brokenPipe {};
  ::sigaction(SIGPIPE, nullptr, &brokenPipe);
  gtk().threadsInit();
  gtk().typeClassUnref(gtk().typeClassRef(gtk().socketGetType()));
  ::sigaction(SIGPIPE, &brokenPipe, nullptr);
  gtk().parseArgs(nullptr, nullptr);
  ::sigaction(SIGPIPE, &brokenPipe, nullptr);
  started = gtk().initCheck(nullptr, nullptr) != FALSE;
  if (errorHandler != defaultErrorHandler) XSetErrorHandler(errorHandler);
  if (ioErrorHandler != defaultIoErrorHandler) XSetIOErrorHandler(ioErrorHandler);
  return started;
}

class GdkLock final {
 public:
  GdkLock() { gtk().threadsEnter(); }
  ~GdkLock() { gtk().threadsLeave(); }
  GdkLock(const GdkLock&) = delete;
  GdkLock& operator=(const GdkLock&) = delete;
  GdkLock(GdkLock&&) = delete;
  GdkLock& operator=(GdkLock&&) = delete;
};

struct GFreeDeleter {
  void operator()(gchar* text) const noexcept { gtk().free(text); }
};
using OwnedGText = std::unique_ptr<gchar, GFreeDeleter>;

struct WidgetDestroyer {
  void operator()(GtkWidget* widget) const noexcept {
    gtk().widgetDestroy(widget);
    // The window leaves the screen now, not when GTK's loop next runs.
    gtk().displayFlush(gtk().displayGetDefault());
  }
};

// Sets the dark or light variant of the theme for the panel's lifetime. Every
// setting, even of the value in force, makes GTK reload its theme, tens of
// milliseconds, so the variant in force is left alone.
class ThemeVariant final {
 public:
  explicit ThemeVariant(std::optional<FilePanelOptions::Appearance> appearance)
      : settings_(appearance ? gtk().settingsGetDefault() : nullptr) {
    if (settings_ == nullptr) return;
    gtk().objectGet(settings_, kPreferDark, &previous_, nullptr);
    const gboolean dark = *appearance == FilePanelOptions::Appearance::dark ? TRUE : FALSE;
    if (dark == previous_) {
      settings_ = nullptr;
      return;
    }
    gtk().objectSet(settings_, kPreferDark, dark, nullptr);
  }
  ~ThemeVariant() {
    if (settings_ != nullptr) gtk().objectSet(settings_, kPreferDark, previous_, nullptr);
  }
  ThemeVariant(const ThemeVariant&) = delete;
  ThemeVariant& operator=(const ThemeVariant&) = delete;
  ThemeVariant(ThemeVariant&&) = delete;
  ThemeVariant& operator=(ThemeVariant&&) = delete;

 private:
  static constexpr char kPreferDark[] = "gtk-application-prefer-dark-theme";
  GtkSettings* settings_;
  gboolean previous_ = FALSE;
};

// One showing of a panel: what its GTK callbacks share. A callback never lets
// an exception into GTK's C frames; it keeps the first one and closes the
// panel.
class PanelRun final {
 public:
  explicit PanelRun(const FilePanelOptions& options) : options_(options) {}

  void attach(GtkWidget* dialog) noexcept { dialog_ = dialog; }
  [[nodiscard]] bool failed() const noexcept { return failure_ != nullptr; }
  void rethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

  // Once answered, the panel only goes away: nothing more is asked.
  void markAnswered() noexcept { answered_ = true; }

  bool shouldEnable(const char* path) noexcept {
    if (answered_ || !options_.shouldEnable || failed() || path == nullptr) return true;
    try {
      return options_.shouldEnable(path);
    } catch (...) {
      failure_ = std::current_exception();
      gtk().dialogResponse(as<GtkDialog>(dialog_), GTK_RESPONSE_CANCEL);
      return true;
    }
  }

  static gboolean filterEntry(const GtkFileFilterInfo* info, gpointer data) {
    return static_cast<PanelRun*>(data)->shouldEnable(info->filename) ? TRUE : FALSE;
  }

  // GTK does not filter a path typed into the location field: a confirmed
  // path the filter refuses keeps the panel open.
  static void confirm(GtkDialog* dialog, gint response, gpointer data) {
    if (response != GTK_RESPONSE_ACCEPT) return;
    const OwnedGText path(gtk().fileChooserGetFilename(as<GtkFileChooser>(dialog)));
    if (path && !static_cast<PanelRun*>(data)->shouldEnable(path.get())) {
      gtk().signalStopEmissionByName(dialog, "response");
    }
  }

 private:
  const FilePanelOptions& options_;
  GtkWidget* dialog_ = nullptr;
  std::exception_ptr failure_;
  bool answered_ = false;
};

GtkWidget* makeDialog(const FilePanelOptions& options) {
  const bool save = options.kind == FilePanelOptions::Kind::save;
  const GtkFileChooserAction action = save                        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : options.chooseDirectories ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                                  : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* acceptLabel = save ? "_Save" : options.chooseDirectories ? "_Select" : "_Open";
  // GTK's own translations of its button labels.
  GtkWidget* dialog =
      gtk().fileChooserDialogNew(nullptr, nullptr, action, gtk().dgettext(kGtkDomain, "_Cancel"), GTK_RESPONSE_CANCEL,
                                 gtk().dgettext(kGtkDomain, acceptLabel), GTK_RESPONSE_ACCEPT, nullptr);
  gtk().dialogSetDefaultResponse(as<GtkDialog>(dialog), GTK_RESPONSE_ACCEPT);
  // On this window alone: the program's name and class (g_set_prgname,
  // gdk_set_program_class) are the whole process's, so setting them would
  // rename AWT's GTK dialogs too, and GDK takes the class only while it
  // starts, which AWT may have done first.
  if (options.applicationName) {
    const char* name = options.applicationName->c_str();
    gtk().windowSetTitle(as<GtkWindow>(dialog), name);
    gtk().windowSetWmclass(as<GtkWindow>(dialog), name, options.windowClass.value_or(name).c_str());
  }
  return dialog;
}

void configure(GtkFileChooser* chooser, const FilePanelOptions& options) {
  if (options.kind == FilePanelOptions::Kind::save) {
    gtk().fileChooserSetDoOverwriteConfirmation(chooser, TRUE);
    if (options.nameFieldStringValue) {
      gtk().fileChooserSetCurrentName(chooser, options.nameFieldStringValue->c_str());
    }
  } else {
    gtk().fileChooserSetCreateFolders(chooser, options.canCreateDirectories ? TRUE : FALSE);
  }
  if (options.directoryURL) {
    // GTK would show the file system's root for a folder that does not exist.
    const OwnedGText folder(gtk().filenameFromUri(options.directoryURL->c_str(), nullptr, nullptr));
    if (folder && gtk().fileTest(folder.get(), G_FILE_TEST_IS_DIR) != FALSE) {
      gtk().fileChooserSetCurrentFolder(chooser, folder.get());
    }
  }
}

}  // namespace

// The display goes first: without one, GTK is not worth loading.
std::optional<std::string> whyNoFilePanel() {
  if (detail::injectedFilePanel() != nullptr) return std::nullopt;
  if (std::optional<std::string> reason = detail::unreachableDisplay()) return reason;
  if (detail::filePanelGtk() == nullptr) return detail::kGtkMissing;
  return std::nullopt;
}

std::optional<std::string> runFilePanel(const FilePanelOptions& options) {
  if (const detail::FilePanelStandIn standIn = detail::injectedFilePanel()) {
    if (options.started) options.started();
    return standIn(options);
  }
  if (detail::filePanelGtk() == nullptr) throw Exception("NSInternalInconsistencyException", detail::kGtkMissing);
  if (!startGtk()) {
    throw Exception("NSInternalInconsistencyException", "GTK cannot start: no display is available");
  }
  if (options.started) options.started();
  const GdkLock lock;
  const ThemeVariant theme(options.appearance);
  PanelRun run(options);
  const std::unique_ptr<GtkWidget, WidgetDestroyer> dialog(makeDialog(options));
  run.attach(dialog.get());
  auto* chooser = as<GtkFileChooser>(dialog.get());
  configure(chooser, options);
  if (options.shouldEnable) {
    GtkFileFilter* filter = gtk().fileFilterNew();
    gtk().fileFilterAddCustom(filter, GTK_FILE_FILTER_FILENAME, &PanelRun::filterEntry, &run, nullptr);
    gtk().fileChooserSetFilter(chooser, filter);
    gtk().signalConnectData(dialog.get(), "response", G_CALLBACK(&PanelRun::confirm), &run, nullptr,
                            static_cast<GConnectFlags>(0));
  }

  std::optional<std::string> chosen;
  // gtk_dialog_run leaves GTK's lock while its loop waits for events.
  if (!run.failed() && gtk().dialogRun(as<GtkDialog>(dialog.get())) == GTK_RESPONSE_ACCEPT && !run.failed()) {
    const OwnedGText path(gtk().fileChooserGetFilename(chooser));
    if (path) chosen = path.get();
  }
  run.rethrowFailure();
  // Off the screen before anyone hears the answer, so that nobody meets the
  // old panel; destroying it takes longer and can wait.
  gtk().widgetHide(dialog.get());
  gtk().displayFlush(gtk().widgetGetDisplay(dialog.get()));
  run.markAnswered();
  if (options.answered) options.answered(chosen);
  return chosen;
}

}  // namespace platform
