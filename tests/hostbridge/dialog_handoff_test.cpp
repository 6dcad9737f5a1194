// The file dialog's hand-off between the calling threads and the library's UI
// thread, with a stand-in panel and a Java VM of the test's own: one dialog at
// a time, each caller's own answer, filter and events, the delegate made once
// by many threads at once. Built with ThreadSanitizer too, where any data race
// of the hand-off fails the run.
#include <gtest/gtest.h>
#include <jni.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hostbridge.h"
#include "main_thread.hpp"
#include "os_access.hpp"
#include "platform/file_panel.hpp"
#include "platform/testing/file_panel.hpp"
#include "support/temporary_folder.hpp"

extern "C" {
JNIEXPORT jstring JNICALL Java_com_moravane_jni_OSAccess_doFileDialog(
    JNIEnv* env, jobject receiver, jstring directoryURL, jboolean isSave, jboolean packagesAsDirectories,
    jboolean chooseDirectories, jboolean darkAppearance, jobject filter, jstring fileName);
JNIEXPORT void JNICALL Java_com_moravane_jni_OSAccess_systemTweak(JNIEnv* env, jobject receiver);
}

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// What a Java object is to the fake VM: a string's characters, and what the
// test counts of a receiver's or filter's calls. Objects outlive every call.
struct FakeObject {
  std::u16string text;
  std::atomic<int> events{0};
  std::atomic<int> questions{0};
  // The receiver's processNextEvent throws.
  bool throwing = false;
};

FakeObject* object(jobject reference) { return reinterpret_cast<FakeObject*>(reference); }

// Strings the library makes, kept until the process ends.
std::mutex madeMutex;
std::vector<std::unique_ptr<FakeObject>> made;

// A Java exception pending on this thread.
thread_local bool pending = false;

jmethodID const kProcessNextEvent = reinterpret_cast<jmethodID>(1);
jmethodID const kAccept = reinterpret_cast<jmethodID>(2);
jclass const kClass = reinterpret_cast<jclass>(3);

JNINativeInterface_ makeInterface() {
  JNINativeInterface_ functions{};
  functions.PushLocalFrame = [](JNIEnv*, jint) -> jint { return JNI_OK; };
  functions.PopLocalFrame = [](JNIEnv*, jobject) -> jobject { return nullptr; };
  functions.NewGlobalRef = [](JNIEnv*, jobject reference) { return reference; };
  functions.DeleteGlobalRef = [](JNIEnv*, jobject) {};
  functions.DeleteLocalRef = [](JNIEnv*, jobject) {};
  functions.ExceptionCheck = [](JNIEnv*) -> jboolean { return pending ? JNI_TRUE : JNI_FALSE; };
  functions.ExceptionClear = [](JNIEnv*) { pending = false; };
  // No class to name the application by: the dialog keeps the toolkit's
  // names.
  functions.FindClass = [](JNIEnv*, const char*) -> jclass {
    EXPECT_FALSE(pending) << "a JNI call with an exception pending";
    return nullptr;
  };
  functions.GetObjectClass = [](JNIEnv*, jobject) { return kClass; };
  functions.GetMethodID = [](JNIEnv*, jclass, const char* name, const char*) {
    return std::string(name) == "accept" ? kAccept : kProcessNextEvent;
  };
  // JNIEnv's member functions call the va_list forms.
  functions.CallVoidMethodV = [](JNIEnv*, jobject receiver, jmethodID method, va_list) {
    EXPECT_FALSE(pending) << "a JNI call with an exception pending";
    EXPECT_EQ(method, kProcessNextEvent);
    object(receiver)->events.fetch_add(1, std::memory_order_relaxed);
    pending = object(receiver)->throwing;
  };
  functions.CallBooleanMethodV = [](JNIEnv*, jobject filter, jmethodID method, va_list) -> jboolean {
    EXPECT_EQ(method, kAccept);
    object(filter)->questions.fetch_add(1, std::memory_order_relaxed);
    return JNI_TRUE;
  };
  functions.NewString = [](JNIEnv*, const jchar* units, jsize length) {
    EXPECT_FALSE(pending) << "a JNI call with an exception pending";
    auto string = std::make_unique<FakeObject>();
    string->text.assign(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(length));
    const std::lock_guard lock(madeMutex);
    return reinterpret_cast<jstring>(made.emplace_back(std::move(string)).get());
  };
  functions.GetStringLength = [](JNIEnv*, jstring string) { return static_cast<jsize>(object(string)->text.size()); };
  functions.GetStringChars = [](JNIEnv*, jstring string, jboolean*) {
    EXPECT_FALSE(pending) << "a JNI call with an exception pending";
    return reinterpret_cast<const jchar*>(object(string)->text.data());
  };
  functions.ReleaseStringChars = [](JNIEnv*, jstring, const jchar*) {};
  return functions;
}

const JNINativeInterface_ kInterface = makeInterface();
JNIEnv fakeEnv{&kInterface};

JNIInvokeInterface_ makeInvokeInterface() {
  JNIInvokeInterface_ functions{};
  functions.GetEnv = [](JavaVM*, void** env, jint) -> jint {
    *env = &fakeEnv;
    return JNI_OK;
  };
  functions.AttachCurrentThreadAsDaemon = [](JavaVM*, void** env, void*) -> jint {
    *env = &fakeEnv;
    return JNI_OK;
  };
  functions.DetachCurrentThread = [](JavaVM*) -> jint { return JNI_OK; };
  return functions;
}

const JNIInvokeInterface_ kInvokeInterface = makeInvokeInterface();
JavaVM fakeVM{&kInvokeInterface};

std::string utf8(const std::u16string& text) { return {text.begin(), text.end()}; }

// The stand-in panel: it checks that it is the only one open, asks the
// filter about a regular file, and answers after a moment with the name it
// was given, as a save dialog whose name the user confirms.
std::atomic<int> panelsOpen{0};
std::atomic<int> panelsShown{0};
std::string regularFile;

std::optional<std::string> standInPanel(const platform::FilePanelOptions& options) {
  EXPECT_EQ(panelsOpen.fetch_add(1, std::memory_order_relaxed), 0) << "two panels open at once";
  panelsShown.fetch_add(1, std::memory_order_relaxed);
  if (options.shouldEnable) {
    EXPECT_TRUE(options.shouldEnable(regularFile));
  }
  std::this_thread::sleep_for(2ms);
  panelsOpen.fetch_sub(1, std::memory_order_relaxed);
  std::optional<std::string> chosen = options.nameFieldStringValue;
  if (options.answered) options.answered(chosen);
  return chosen;
}

class DialogHandOff : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    theVM = &fakeVM;
    platform::testing::replaceFilePanel(&standInPanel);
    folder_ = std::make_unique<test_support::TemporaryFolder>("dialog_handoff");
    regularFile = folder_->write("asked.txt", "x");
  }
  static void TearDownTestSuite() { folder_.reset(); }

  static jstring javaString(FakeObject& holder, const std::string& text) {
    holder.text.assign(text.begin(), text.end());
    return reinterpret_cast<jstring>(&holder);
  }

  // doFileDialog as a save dialog named name, with its own receiver and filter.
  static std::optional<std::string> saveDialog(FakeObject& receiver, FakeObject& filter, const std::string& name) {
    FakeObject fileName;
    const jstring answer = Java_com_moravane_jni_OSAccess_doFileDialog(
        &fakeEnv, reinterpret_cast<jobject>(&receiver), nullptr, JNI_TRUE, JNI_FALSE, JNI_FALSE, JNI_FALSE,
        reinterpret_cast<jobject>(&filter), javaString(fileName, name));
    if (answer == nullptr) return std::nullopt;
    return utf8(object(answer)->text);
  }

  static inline std::unique_ptr<test_support::TemporaryFolder> folder_;
};

TEST_F(DialogHandOff, HundredCallersAtOnceEachGetTheirOwnAnswerOneDialogAtATime) {
  constexpr int kCallers = 100;
  std::vector<FakeObject> receivers(kCallers);
  std::vector<FakeObject> filters(kCallers);
  std::vector<std::optional<std::string>> answers(kCallers);
  std::vector<OSAccess*> delegates(kCallers);
  const int shownBefore = panelsShown.load();
  std::latch start(kCallers);
  std::vector<std::thread> callers;
  for (int index = 0; index < kCallers; ++index) {
    callers.emplace_back([&, index] {
      const auto slot = static_cast<std::size_t>(index);
      start.arrive_and_wait();
      // The delegate is made by whichever caller comes first, once.
      Java_com_moravane_jni_OSAccess_systemTweak(&fakeEnv, nullptr);
      delegates[slot] = gOSAccess;
      answers[slot] = saveDialog(receivers[slot], filters[slot], "caller-" + std::to_string(index));
    });
  }
  for (std::thread& caller : callers) caller.join();

  EXPECT_EQ(panelsShown.load() - shownBefore, kCallers);
  for (std::size_t index = 0; index < answers.size(); ++index) {
    EXPECT_EQ(answers[index], "caller-" + std::to_string(index));
    EXPECT_NE(delegates[index], nullptr);
    EXPECT_EQ(delegates[index], delegates.front());
    EXPECT_EQ(filters[index].questions.load(), 1) << "each dialog asks its own caller's filter";
    EXPECT_GT(receivers[index].events.load(), 0) << "each caller handles its own events while it waits";
  }
  EXPECT_EQ(gOSAccess->filter(), nullptr) << "the delegate keeps no filter once the dialogs have ended";
}

// Answers once its caller has handled an event, so that a dialog stays open
// until processNextEvent has been called.
FakeObject* eventsAwaited = nullptr;

std::optional<std::string> panelAwaitingEvents(const platform::FilePanelOptions& options) {
  for (int waited = 0; waited < 5000 && eventsAwaited->events.load() == 0; ++waited) std::this_thread::sleep_for(1ms);
  std::optional<std::string> chosen = options.nameFieldStringValue;
  if (options.answered) options.answered(chosen);
  return chosen;
}

// Until the panels' toolkit has started, a waiting caller's processNextEvent
// is not called: it may start AWT, whose first connection to the X server,
// made while GTK opens its own, leaves both waiting for ever. The first
// dialog of the process waits here behind a busy UI thread.
TEST_F(DialogHandOff, ProcessNextEventWaitsUntilThePanelsToolkitHasStarted) {
  if (panelsShown.load() != 0) GTEST_SKIP() << "a dialog already started the toolkit in this process";
  Java_com_moravane_jni_OSAccess_systemTweak(&fakeEnv, nullptr);
  FakeObject receiver;
  FakeObject filter;
  eventsAwaited = &receiver;
  platform::testing::replaceFilePanel(&panelAwaitingEvents);
  std::latch uiThreadFree(1);
  hostbridge::mainThread().dispatchAsync([&uiThreadFree] { uiThreadFree.wait(); });
  std::optional<std::string> answer;
  std::thread caller([&] { answer = saveDialog(receiver, filter, "first"); });

  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(receiver.events.load(), 0) << "processNextEvent was called before the toolkit started";
  uiThreadFree.count_down();
  caller.join();
  platform::testing::replaceFilePanel(&standInPanel);

  EXPECT_EQ(answer, "first");
  EXPECT_GT(receiver.events.load(), 0) << "processNextEvent is called once the toolkit has started";
}

// An exception from processNextEvent stays pending until doFileDialog returns
// null, with no JNI call after it: neither the open dialog's caller nor one
// that waits for it calls processNextEvent again, and both dialogs end.
TEST_F(DialogHandOff, ThrowingProcessNextEventIsCalledOnceAndItsExceptionReachesTheCaller) {
  Java_com_moravane_jni_OSAccess_systemTweak(&fakeEnv, nullptr);
  constexpr int kCallers = 8;
  std::vector<FakeObject> receivers(kCallers);
  std::vector<FakeObject> filters(kCallers);
  std::vector<std::optional<std::string>> answers(kCallers);
  std::vector<int> stillPending(kCallers);  // not vector<bool>: its bits share words
  std::latch start(kCallers);
  std::vector<std::thread> callers;
  for (int index = 0; index < kCallers; ++index) {
    callers.emplace_back([&, index] {
      const auto slot = static_cast<std::size_t>(index);
      receivers[slot].throwing = true;
      start.arrive_and_wait();
      answers[slot] = saveDialog(receivers[slot], filters[slot], "caller-" + std::to_string(index));
      stillPending[slot] = pending ? 1 : 0;
      pending = false;
    });
  }
  for (std::thread& caller : callers) caller.join();

  for (std::size_t index = 0; index < answers.size(); ++index) {
    EXPECT_EQ(answers[index], std::nullopt);
    EXPECT_EQ(stillPending[index], 1);
    EXPECT_EQ(receivers[index].events.load(), 1);
  }
  EXPECT_EQ(panelsOpen.load(), 0);
  EXPECT_EQ(gOSAccess->filter(), nullptr);
}

// The entries a stand-in panel lists and the shouldEnable answer each got.
std::vector<std::string> listedEntries;
std::vector<int> enabledEntries;

std::optional<std::string> listingPanel(const platform::FilePanelOptions& options) {
  enabledEntries.clear();
  for (const std::string& entry : listedEntries) enabledEntries.push_back(options.shouldEnable(entry) ? 1 : 0);
  if (options.answered) options.answered(std::nullopt);
  return std::nullopt;
}

// Bound to a path and kept open for the test; the socket file stays after.
int bindSocket(const std::string& path) {
  const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  EXPECT_EQ(::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << path;
  return descriptor;
}

// With a filter, a FIFO, a socket, a device and a link to a device are
// neither listed nor returned, without asking the filter (reading them could
// block or never end); folders stay for navigation, regular files and paths
// that cannot be examined are the filter's, which here accepts everything.
TEST_F(DialogHandOff, FilteredDialogHidesWhatIsNoRegularFileWithoutAskingTheFilter) {
  Java_com_moravane_jni_OSAccess_systemTweak(&fakeEnv, nullptr);
  const fs::path fifo = folder_->path() / "pipe.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path socket = folder_->path() / "socket.txt";
  const int socketDescriptor = bindSocket(socket.string());
  const fs::path deviceLink = folder_->path() / "zero.txt";
  fs::create_symlink("/dev/zero", deviceLink);
  const fs::path subfolder = folder_->path() / "subfolder.txt";
  fs::create_directory(subfolder);
  struct Entry {
    std::string path;
    int enabled;
  };
  const std::vector<Entry> entries{{fifo.string(), 0},
                                   {socket.string(), 0},
                                   {deviceLink.string(), 0},
                                   {"/dev/null", 0},
                                   {subfolder.string(), 1},
                                   {regularFile, 1},
                                   {(folder_->path() / "new.txt").string(), 1}};
  listedEntries.clear();
  for (const Entry& entry : entries) listedEntries.push_back(entry.path);
  platform::testing::replaceFilePanel(&listingPanel);
  FakeObject receiver;
  FakeObject filter;
  EXPECT_EQ(saveDialog(receiver, filter, "name"), std::nullopt);
  platform::testing::replaceFilePanel(&standInPanel);
  ::close(socketDescriptor);

  ASSERT_EQ(enabledEntries.size(), entries.size());
  for (std::size_t index = 0; index < entries.size(); ++index) {
    EXPECT_EQ(enabledEntries[index], entries[index].enabled) << entries[index].path;
  }
  EXPECT_EQ(filter.questions.load(), 2) << "only the regular file and the new name reach the filter";
}

}  // namespace
