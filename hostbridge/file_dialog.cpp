#include <jni.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "application_name.hpp"
#include "hostbridge.h"
#include "jni_support.hpp"
#include "main_thread.hpp"
#include "os_access.hpp"
#include "platform/autorelease_pool.hpp"
#include "platform/file_panel.hpp"
#include "platform/string.hpp"
#include "platform/system_log.hpp"
#include "platform/system_version.hpp"

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(1);
constexpr platform::OperatingSystemVersion kAppearances{10, 14, 0};

// What one doFileDialog call shares with its dialog task. The caller converts
// the texts before the hand-off, so no Java reference but the filter's crosses
// threads; done is written once, after resultPath, with release ordering.
struct FileDialogRequest {
  platform::OwnedString directoryURL;
  bool isSave = false;
  bool packagesAsDirectories = false;
  bool chooseDirectories = false;
  bool darkAppearance = false;
  platform::OwnedString fileName;
  hostbridge::ApplicationName application;
  platform::OwnedString resultPath;
  std::atomic<bool> done{false};
};

// Whether the panels' toolkit has started in this process. Until it has, no
// receiver's processNextEvent is called: it may start AWT, whose first
// connection to the X server would race with GTK's, and both would wait for
// ever.
std::atomic<bool> toolkitStarted{false};

OSAccess* delegate() noexcept { return std::atomic_ref(gOSAccess).load(std::memory_order_acquire); }

void runDialogTask(FileDialogRequest& request) noexcept {
  try {
    platform::FilePanelOptions options;
    options.kind = request.isSave ? platform::FilePanelOptions::Kind::save : platform::FilePanelOptions::Kind::open;
    // packagesAsDirectories has nothing to act on: Linux has no file packages,
    // every folder opens as a folder.
    options.chooseDirectories = request.chooseDirectories;
    options.applicationName = request.application.name;
    options.windowClass = request.application.windowClass;
    options.canCreateDirectories = true;
    if (request.directoryURL) options.directoryURL = platform::fileSystemRepresentation(request.directoryURL.get());
    if (request.isSave && request.fileName) {
      std::string name = platform::fileSystemRepresentation(request.fileName.get());
      // The toolkit takes the name as a C string, which a NUL ends: the part
      // before it is what can be offered, and the log says so.
      if (const std::size_t end = name.find('\0'); end != std::string::npos) {
        name.resize(end);
        platform::systemLog("File dialog: the file name holds U+0000; only the part before it, \"" + name +
                            "\", is offered.");
      }
      options.nameFieldStringValue = std::move(name);
    }
    if (platform::isOperatingSystemAtLeastVersion(kAppearances)) {
      options.appearance = request.darkAppearance ? platform::FilePanelOptions::Appearance::dark
                                                  : platform::FilePanelOptions::Appearance::light;
    }
    if (OSAccess* access = delegate()) {
      options.shouldEnable = [access](const std::string& path) { return access->panelShouldEnableURL(path.c_str()); };
    }
    // The waiting thread goes on as soon as the user has answered; taking
    // the panel down is left to this thread, and the filter is not asked
    // again after the answer.
    options.started = [] { toolkitStarted.store(true, std::memory_order_release); };
    options.answered = [&request](const std::optional<std::string>& path) {
      if (path) request.resultPath = platform::OwnedString::withFileSystemRepresentation(*path);
      request.done.store(true, std::memory_order_release);
    };
    static_cast<void>(platform::runFilePanel(options));
  } catch (...) {
    platform::systemLog("File dialog task had an exception.");
  }
  if (!request.done.load(std::memory_order_relaxed)) request.done.store(true, std::memory_order_release);
}

// The receiver's processNextEvent, called while the caller waits once the
// panels' toolkit has started. Once it has thrown, it is not called again: no JNI call may follow a pending exception,
// which reaches Java when doFileDialog returns.
class EventPump final {
 public:
  EventPump(JNIEnv* env, jobject receiver) : env_(env), receiver_(receiver) {
    const hostbridge::LocalRef receiverClass(env, env->GetObjectClass(receiver));
    method_ = env->GetMethodID(static_cast<jclass>(receiverClass.get()), "processNextEvent", "()V");
  }

  void waitOnePass() {
    std::this_thread::sleep_for(kPollInterval);
    if (!toolkitStarted.load(std::memory_order_acquire) || method_ == nullptr || thrown_) return;
    env_->CallVoidMethod(receiver_, method_);
    thrown_ = env_->ExceptionCheck() != JNI_FALSE;
  }

  [[nodiscard]] bool thrown() const noexcept { return thrown_; }

 private:
  JNIEnv* env_;
  jobject receiver_;
  jmethodID method_ = nullptr;
  bool thrown_ = false;
};

// The process has one filter slot, which the open dialog consults: a second
// call waits, still handling its own events, until the first has ended. A
// caller whose processNextEvent throws meanwhile stops waiting and shows no
// dialog: with the exception pending it may make no further JNI call.
class DialogSlot final {
 public:
  explicit DialogSlot(EventPump& events) {
    while (taken.test_and_set(std::memory_order_acquire)) {
      events.waitOnePass();
      if (events.thrown()) return;
    }
    held_ = true;
  }
  ~DialogSlot() {
    if (held_) taken.clear(std::memory_order_release);
  }
  DialogSlot(const DialogSlot&) = delete;
  DialogSlot& operator=(const DialogSlot&) = delete;
  DialogSlot(DialogSlot&&) = delete;
  DialogSlot& operator=(DialogSlot&&) = delete;

  [[nodiscard]] bool held() const noexcept { return held_; }

 private:
  static inline std::atomic_flag taken;
  bool held_ = false;
};

// Lends the filter to the delegate for one dialog; the delegate holds no
// reference once the dialog has ended.
class FilterLoan final {
 public:
  FilterLoan(OSAccess* access, jobject filter) noexcept : access_(access) {
    if (access_ != nullptr) access_->setFilter(filter);
  }
  ~FilterLoan() {
    if (access_ != nullptr) access_->setFilter(nullptr);
  }
  FilterLoan(const FilterLoan&) = delete;
  FilterLoan& operator=(const FilterLoan&) = delete;
  FilterLoan(FilterLoan&&) = delete;
  FilterLoan& operator=(FilterLoan&&) = delete;

 private:
  OSAccess* access_;
};

}  // namespace

extern "C" JNIEXPORT jstring JNICALL Java_com_moravane_jni_OSAccess_doFileDialog(
    JNIEnv* env, jobject receiver, jstring directoryURL, jboolean isSave, jboolean packagesAsDirectories,
    jboolean chooseDirectories, jboolean darkAppearance, jobject filter, jstring fileName) {
  const platform::AutoreleasePool pool;
  // The task could never run while the UI thread itself waited for it.
  if (hostbridge::isMainThread()) return nullptr;
  // Without a display that answers, null at once: before the receiver's
  // processNextEvent, whose AWT cannot start there either, and before the UI
  // thread, which would wait for ever on a server that never answers.
  if (const std::optional<std::string> reason = platform::whyNoFilePanel()) {
    platform::systemLog("File dialog cannot be shown: " + *reason + ".");
    return nullptr;
  }
  EventPump events(env, receiver);
  const DialogSlot slot(events);
  if (!slot.held()) return nullptr;

  auto request = std::make_shared<FileDialogRequest>();
  request->directoryURL = platform::OwnedString::retain(ConvertToNSString(env, directoryURL));
  request->isSave = isSave != JNI_FALSE;
  request->packagesAsDirectories = packagesAsDirectories != JNI_FALSE;
  request->chooseDirectories = chooseDirectories != JNI_FALSE;
  request->darkAppearance = darkAppearance != JNI_FALSE;
  request->fileName = platform::OwnedString::retain(ConvertToNSString(env, fileName));
  request->application = hostbridge::applicationName(env);
  {
    // The global reference goes only after done, when the dialog no longer
    // asks the filter.
    const hostbridge::GlobalRef filterReference(env, filter);
    const FilterLoan loan(delegate(), filterReference.get());
    hostbridge::mainThread().dispatchAsync([request] { runDialogTask(*request); });
    while (!request->done.load(std::memory_order_acquire)) events.waitOnePass();
  }
  if (env->ExceptionCheck() != JNI_FALSE) return nullptr;
  return CreateJavaStringFromNSString(env, request->resultPath.get());
}
