#pragma once

#include <jni.h>

#include <utility>

namespace hostbridge {

// The calling thread's JNIEnv from theVM, attaching the thread as a daemon
// when it has none (a GTK callback may run on a thread the JVM never saw);
// null when there is no VM or it refuses the thread.
JNIEnv* currentEnv() noexcept;

// A local reference, deleted when the scope ends; DeleteLocalRef is allowed
// with a Java exception pending.
class LocalRef final {
 public:
  LocalRef(JNIEnv* env, jobject object) noexcept : env_(env), object_(object) {}
  ~LocalRef() {
    if (object_ != nullptr) env_->DeleteLocalRef(object_);
  }
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;
  LocalRef(LocalRef&&) = delete;
  LocalRef& operator=(LocalRef&&) = delete;

  [[nodiscard]] jobject get() const noexcept { return object_; }

 private:
  JNIEnv* env_;
  jobject object_;
};

// A global reference made from a local one (none for null), deleted when the
// scope ends.
class GlobalRef final {
 public:
  GlobalRef(JNIEnv* env, jobject object)
      : env_(env), object_(object == nullptr ? nullptr : env->NewGlobalRef(object)) {}
  ~GlobalRef() {
    if (object_ != nullptr) env_->DeleteGlobalRef(object_);
  }
  GlobalRef(const GlobalRef&) = delete;
  GlobalRef& operator=(const GlobalRef&) = delete;
  GlobalRef(GlobalRef&&) = delete;
  GlobalRef& operator=(GlobalRef&&) = delete;

  [[nodiscard]] jobject get() const noexcept { return object_; }

 private:
  JNIEnv* env_;
  jobject object_;
};

}  // namespace hostbridge
