#include "platform/alert.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "gtk_library.hpp"
#include "text/alert_text.hpp"
#include "text/utf_conversion.hpp"
#include "x_display.hpp"

namespace platform {
namespace {

// The dialog is GTK 3's, loaded at run time so that an application without a
// desktop never needs it; these are the few entry points the dialog uses,
// declared by their C ABI (GTK and GLib types are pointers, ints and enums
// passed as int).
using InitCheck = int(int*, char***);
using MessageDialogNew = void*(void* parent, int flags, int type, int buttons, const char* format, ...);
using WindowSetTitle = void(void* window, const char* title);
using WindowSetKeepAbove = void(void* window, int setting);
using WindowPresent = void(void* window);
using WidgetShow = void(void* widget);
using DialogRun = int(void* dialog);
using WidgetDestroy = void(void* widget);
using MainContextIteration = int(void* context, int mayBlock);
using SetProgramName = void(const char* name);

// Stable values of GtkDialogFlags, GtkMessageType and GtkButtonsType.
constexpr int dialogModal = 1;
constexpr int messageError = 3;
constexpr int buttonsOk = 1;

struct Gtk {
  InitCheck* initCheck;
  MessageDialogNew* messageDialogNew;
  WindowSetTitle* windowSetTitle;
  WindowSetKeepAbove* windowSetKeepAbove;
  WidgetShow* widgetShow;
  WindowPresent* windowPresent;
  DialogRun* dialogRun;
  WidgetDestroy* widgetDestroy;
  MainContextIteration* mainContextIteration;
  SetProgramName* setProgramName;

  [[nodiscard]] bool complete() const {
    return initCheck != nullptr && messageDialogNew != nullptr && windowSetTitle != nullptr &&
           windowSetKeepAbove != nullptr && widgetShow != nullptr && windowPresent != nullptr && dialogRun != nullptr &&
           widgetDestroy != nullptr && mainContextIteration != nullptr && setProgramName != nullptr;
  }
};

std::optional<Gtk> loadGtk() {
  const DynamicLibrary* library = detail::gtkLibrary();
  if (library == nullptr) {
    return std::nullopt;
  }
  // GLib's symbols are found through the handle too: GTK depends on GLib.
  const Gtk gtk{
      library->function<InitCheck>("gtk_init_check"),
      library->function<MessageDialogNew>("gtk_message_dialog_new"),
      library->function<WindowSetTitle>("gtk_window_set_title"),
      library->function<WindowSetKeepAbove>("gtk_window_set_keep_above"),
      library->function<WidgetShow>("gtk_widget_show"),
      library->function<WindowPresent>("gtk_window_present"),
      library->function<DialogRun>("gtk_dialog_run"),
      library->function<WidgetDestroy>("gtk_widget_destroy"),
      library->function<MainContextIteration>("g_main_context_iteration"),
      library->function<SetProgramName>("g_set_prgname"),
  };
  if (!gtk.complete()) {
    return std::nullopt;
  }
  return gtk;
}

const std::optional<Gtk>& gtkOnce() {
  static const std::optional<Gtk> gtk = loadGtk();
  return gtk;
}

// GTK takes Wayland when WAYLAND_DISPLAY is set, X otherwise; gtk_init_check
// would wait for ever on an X server that takes the connection and never
// answers, so that one gets no dialog, only the reason on standard error.
bool displayAnswers() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && *wayland != '\0') return true;
  const char* x = std::getenv("DISPLAY");
  return x != nullptr && *x != '\0' && !detail::unreachableDisplay();
}

// GTK takes only well-formed UTF-8 and shows nothing, or garbage, past a
// fault; a path in the message may hold any bytes. Each faulty byte becomes
// U+FFFD in the dialog, while standard error keeps the bytes as they are.
std::string wellFormed(const std::string& text) {
  if (detail::isWellFormedUtf8(text)) return text;
  return detail::utf16ToUtf8(detail::utf8ToUtf16(text, detail::OnFault::replace).value_or(u""),
                             detail::OnFault::replace)
      .value_or("");
}

// The executable's name titles the window; a bundle may give it any bytes.
std::string applicationName() {
  const char* name = program_invocation_short_name;
  return name != nullptr && *name != '\0' ? wellFormed(name) : "Error";
}

void runDialog(const Gtk& gtk, const std::string& message) {
  // Names the window for the window manager; gtk_init_check without argv
  // would leave it unnamed.
  gtk.setProgramName(applicationName().c_str());
  if (gtk.initCheck(nullptr, nullptr) == 0) {
    return;
  }
  void* dialog = gtk.messageDialogNew(nullptr, dialogModal, messageError, buttonsOk, "%s",
                                      detail::alertDialogText(wellFormed(message)).c_str());
  if (dialog == nullptr) {
    return;
  }
  gtk.windowSetTitle(dialog, applicationName().c_str());
  gtk.windowSetKeepAbove(dialog, 1);
  // Presenting a window already shown asks for the keyboard focus, also
  // where no window manager would hand it over, so Return dismisses it.
  gtk.widgetShow(dialog);
  gtk.windowPresent(dialog);
  gtk.dialogRun(dialog);
  gtk.widgetDestroy(dialog);
  // Lets the destroyed window actually leave the screen before we go on.
  while (gtk.mainContextIteration(nullptr, 0) != 0) {
  }
}

}  // namespace

void showCriticalAlert(const std::string& message) {
  const std::string line = message + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  if (!displayAnswers()) {
    return;
  }
  if (const std::optional<Gtk>& gtk = gtkOnce(); gtk) {
    runDialog(*gtk, message);
    return;
  }
  // The message is already out; this says why no dialog shows it.
  const std::string missing = std::string(program_invocation_short_name) + ": " + detail::kGtkMissing + ": no dialog\n";
  std::fwrite(missing.data(), 1, missing.size(), stderr);
  std::fflush(stderr);
}

}  // namespace platform
