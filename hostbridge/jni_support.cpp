/*
 * Gets the calling thread's JNIEnv through theVM, attaching only on JNI_EDETACHED, so any other
 * failure, such as an unsupported version, gives null.
 */
#include "jni_support.hpp"

#include "hostbridge.h"

namespace hostbridge {

JNIEnv* currentEnv() noexcept {
  JavaVM* vm = theVM;
  if (vm == nullptr) return nullptr;
  JNIEnv* env = nullptr;
  const jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2);
  if (status == JNI_OK) return env;
  if (status != JNI_EDETACHED || vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
    return nullptr;
  }
  return env;
}

}  // namespace hostbridge
