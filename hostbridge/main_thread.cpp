#include "main_thread.hpp"

#include <jni.h>

#include "hostbridge.h"
#include "platform/system_log.hpp"

namespace hostbridge {
namespace {

constexpr jint kTaskLocalReferences = 32;
constexpr char kThreadName[] = "UI thread";

// The UI thread's VM and JNIEnv, null when it is not attached.
thread_local JavaVM* attachedVM = nullptr;
thread_local JNIEnv* threadEnv = nullptr;

// The thread belongs to the Java VM as a daemon, so that the VM can end
// while it waits for tasks.
void attach() {
  JavaVM* vm = theVM;
  if (vm == nullptr) return;
  JavaVMAttachArgs arguments{JNI_VERSION_1_2, const_cast<char*>(kThreadName), nullptr};
  if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&threadEnv), &arguments) != JNI_OK) {
    threadEnv = nullptr;
    platform::systemLog("The UI thread could not attach to the Java VM; its tasks run without a JNIEnv.");
    return;
  }
  attachedVM = vm;
}

void detach() {
  if (attachedVM != nullptr) attachedVM->DetachCurrentThread();
  attachedVM = nullptr;
  threadEnv = nullptr;
}

// A JNI local frame around each task: the thread never returns to Java, so
// the local references a task makes would otherwise pile up. When the JVM
// cannot make the frame, its OutOfMemoryError stays pending for the task's
// own checks.
class LocalFrame final {
 public:
  explicit LocalFrame(JNIEnv* env)
      : env_(env), pushed_(env != nullptr && env->PushLocalFrame(kTaskLocalReferences) == JNI_OK) {}
  ~LocalFrame() {
    if (pushed_) env_->PopLocalFrame(nullptr);
  }
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;
  LocalFrame(LocalFrame&&) = delete;
  LocalFrame& operator=(LocalFrame&&) = delete;

 private:
  JNIEnv* env_;
  bool pushed_;
};

}  // namespace

platform::UiThread::Hooks mainThreadHooks() {
  return {.started = attach, .ending = detach, .aroundTask = [](const platform::UiThread::Task& run) {
            const LocalFrame frame(threadEnv);
            run();
          }};
}

platform::UiThread& mainThread() {
  // Never destroyed: like the process's main thread it lasts until the
  // process ends, past the Java VM that it would detach from.
  static platform::UiThread* const thread = new platform::UiThread(mainThreadHooks());
  return *thread;
}

}  // namespace hostbridge
