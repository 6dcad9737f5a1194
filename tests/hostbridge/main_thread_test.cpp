// The bridge's own part of its UI thread, with a Java VM of the test's own:
// the thread attaches as a daemon, each task runs in a local frame of its own,
// and the thread detaches when it ends.
#include "main_thread.hpp"

#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "hostbridge.h"

namespace {

// What the fake VM saw, from the UI thread only; read once it has ended.
struct Seen {
  int daemonAttaches = 0;
  std::string threadName;
  int detaches = 0;
  int framesPushed = 0;
  int framesPopped = 0;
  // Frames open while a task ran, the deepest seen.
  int deepestFrame = 0;
  int tasksRun = 0;
};
Seen seen;
bool attachFails = false;

JNINativeInterface_ makeInterface() {
  JNINativeInterface_ functions{};
  functions.PushLocalFrame = [](JNIEnv*, jint) -> jint {
    ++seen.framesPushed;
    return JNI_OK;
  };
  functions.PopLocalFrame = [](JNIEnv*, jobject) -> jobject {
    ++seen.framesPopped;
    return nullptr;
  };
  return functions;
}
const JNINativeInterface_ kInterface = makeInterface();
JNIEnv fakeEnv{&kInterface};

JNIInvokeInterface_ makeInvokeInterface() {
  JNIInvokeInterface_ functions{};
  functions.AttachCurrentThreadAsDaemon = [](JavaVM*, void** env, void* arguments) -> jint {
    if (attachFails) return JNI_ERR;
    ++seen.daemonAttaches;
    seen.threadName = static_cast<JavaVMAttachArgs*>(arguments)->name;
    *env = &fakeEnv;
    return JNI_OK;
  };
  functions.DetachCurrentThread = [](JavaVM*) -> jint {
    ++seen.detaches;
    return JNI_OK;
  };
  return functions;
}
const JNIInvokeInterface_ kInvokeInterface = makeInvokeInterface();
JavaVM fakeVM{&kInvokeInterface};

class MainThread : public testing::Test {
 protected:
  void SetUp() override {
    seen = {};
    attachFails = false;
  }
  void TearDown() override { theVM = nullptr; }

  // Three tasks, the second throwing, on a thread with the bridge's hooks.
  static void runTasks() {
    platform::UiThread ui(hostbridge::mainThreadHooks());
    for (int task = 0; task < 3; ++task) {
      ui.dispatchAsync([task] {
        ++seen.tasksRun;
        seen.deepestFrame = std::max(seen.deepestFrame, seen.framesPushed - seen.framesPopped);
        if (task == 1) throw std::runtime_error("task failed");
      });
    }
  }
};

TEST_F(MainThread, AttachesAsDaemonFramesEachTaskAndDetaches) {
  theVM = &fakeVM;
  runTasks();
  EXPECT_EQ(seen.tasksRun, 3);
  EXPECT_EQ(seen.daemonAttaches, 1);
  EXPECT_EQ(seen.threadName, "UI thread");
  EXPECT_EQ(seen.framesPushed, 3);
  EXPECT_EQ(seen.framesPopped, 3) << "a frame left open, the throwing task's included";
  EXPECT_EQ(seen.deepestFrame, 1);
  EXPECT_EQ(seen.detaches, 1);
}

TEST_F(MainThread, WithoutAVmOrAnAttachedThreadTasksRunWithoutFrames) {
  for (const bool withVM : {false, true}) {
    seen = {};
    theVM = withVM ? &fakeVM : nullptr;
    attachFails = withVM;
    runTasks();
    EXPECT_EQ(seen.tasksRun, 3);
    EXPECT_EQ(seen.framesPushed, 0);
    EXPECT_EQ(seen.detaches, 0);
  }
}

}  // namespace
