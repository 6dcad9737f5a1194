// Natives of DialogBench: the confirming key press, with the XTest events
// xdotool sends from a connection opened once, so that the time taken is the
// press itself and not a program's start; and the dialog's filter path alone,
// the delegate's panelShouldEnableURL that GTK's filter calls for each entry.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <jni.h>
#include <time.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "os_access.hpp"

namespace {

Display* display;

}  // namespace

// Presses and releases the key named by an X keysym name; returns the time on
// CLOCK_MONOTONIC (System.nanoTime's clock) just before the press, or -1.
extern "C" JNIEXPORT jlong JNICALL Java_DialogBench_press(JNIEnv* env, jclass, jstring key) {
  if (display == nullptr && (display = XOpenDisplay(nullptr)) == nullptr) return -1;
  const char* name = env->GetStringUTFChars(key, nullptr);
  if (name == nullptr) return -1;
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name));
  env->ReleaseStringUTFChars(key, name);
  if (code == 0) return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
  return static_cast<jlong>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Asks the process's delegate about every path with filter lent to it as a
// dialog lends its own (null: no filter), on a fresh attached thread like the
// library's UI thread; returns the nanoseconds the questions took.
extern "C" JNIEXPORT jlong JNICALL Java_DialogBench_askAll(JNIEnv* env, jclass, jobjectArray paths, jobject filter) {
  OSAccess* access = gOSAccess;
  JavaVM* vm = nullptr;
  if (access == nullptr || env->GetJavaVM(&vm) != JNI_OK) return -1;
  std::vector<std::string> files;
  for (jsize index = 0; index < env->GetArrayLength(paths); index++) {
    auto path = static_cast<jstring>(env->GetObjectArrayElement(paths, index));
    const char* bytes = env->GetStringUTFChars(path, nullptr);
    files.emplace_back(bytes);
    env->ReleaseStringUTFChars(path, bytes);
    env->DeleteLocalRef(path);
  }
  const jobject lent = filter != nullptr ? env->NewGlobalRef(filter) : nullptr;
  jlong nanos = -1;
  std::thread asker([&] {
    JNIEnv* threadEnv = nullptr;
    if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&threadEnv), nullptr) != JNI_OK) return;
    access->setFilter(lent);
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& file : files) access->panelShouldEnableURL(file.c_str());
    nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    access->setFilter(nullptr);
    vm->DetachCurrentThread();
  });
  asker.join();
  if (lent != nullptr) env->DeleteGlobalRef(lent);
  return nanos;
}
