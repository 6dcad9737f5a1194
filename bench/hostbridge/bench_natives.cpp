// Timed loops for HostBridgeBench: each conversion of the bridge library, and
// the bare JNI calls with a copy that it is made of. The loops run in batches,
// each on a fresh attached thread that ends inside the call: the thread's end
// drains its autorelease pool, so releasing the strings is part of what is
// timed. The bare copy of a Java string is measured twice: freed at once, and
// held until the batch ends, as long as the pool holds the converted strings;
// the bare NewString both from a stack copy and from a heap copy, the buffer
// NSStringToJavaString uses. A batch with no work measures the cost
// of the threads alone.
#include <jni.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "hostbridge.h"

namespace {

enum Kind : jint {
  kConvertToNSString = 0,
  kBareGetStringChars = 1,
  kCreateFromNSString = 2,
  kCreateFromCFStringRef = 3,
  kNSStringToJavaString = 4,
  kNormalizedPath = 5,
  kBareNewString = 6,
  kThreadsOnly = 7,
  kBareGetStringCharsHeld = 8,
  kBareHeapNewString = 9,
};

constexpr jsize kMaximumUnits = 4096;

void loop(JNIEnv* env, jint kind, jstring text, jint iterations) {
  NSString* string = ConvertToNSString(env, text);
  const jsize length = env->GetStringLength(text);
  std::array<jchar, kMaximumUnits> source{};
  env->GetStringRegion(text, 0, length, source.data());
  std::vector<jchar*> held;
  held.reserve(static_cast<std::size_t>(iterations));
  for (jint iteration = 0; iteration < iterations; ++iteration) {
    switch (kind) {
      case kConvertToNSString:
        ConvertToNSString(env, text);
        break;
      case kBareGetStringChars: {
        const jchar* chars = env->GetStringChars(text, nullptr);
        const jsize count = env->GetStringLength(text);
        auto* copy = new jchar[static_cast<std::size_t>(count)];
        std::memcpy(copy, chars, static_cast<std::size_t>(count) * sizeof(jchar));
        env->ReleaseStringChars(text, chars);
        delete[] copy;
        break;
      }
      case kBareGetStringCharsHeld: {
        const jchar* chars = env->GetStringChars(text, nullptr);
        const jsize count = env->GetStringLength(text);
        auto* copy = new jchar[static_cast<std::size_t>(count)];
        std::memcpy(copy, chars, static_cast<std::size_t>(count) * sizeof(jchar));
        env->ReleaseStringChars(text, chars);
        held.push_back(copy);
        break;
      }
      case kBareNewString: {
        std::array<jchar, kMaximumUnits> buffer;
        std::memcpy(buffer.data(), source.data(), static_cast<std::size_t>(length) * sizeof(jchar));
        env->DeleteLocalRef(env->NewString(buffer.data(), length));
        break;
      }
      case kBareHeapNewString: {
        auto* buffer = static_cast<jchar*>(std::malloc(static_cast<std::size_t>(length) * sizeof(jchar)));
        std::memcpy(buffer, source.data(), static_cast<std::size_t>(length) * sizeof(jchar));
        env->DeleteLocalRef(env->NewString(buffer, length));
        std::free(buffer);
        break;
      }
      case kCreateFromNSString:
        env->DeleteLocalRef(CreateJavaStringFromNSString(env, string));
        break;
      case kCreateFromCFStringRef:
        env->DeleteLocalRef(CreateJavaStringFromCFStringRef(env, string));
        break;
      case kNSStringToJavaString:
        env->DeleteLocalRef(NSStringToJavaString(env, string));
        break;
      case kNormalizedPath:
        env->DeleteLocalRef(NormalizedPathJavaStringFromNSString(env, string));
        break;
      default:
        return;
    }
  }
  for (jchar* copy : held) delete[] copy;
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_HostBridgeBench_run(JNIEnv* env, jclass /*unused*/, jint kind, jstring text,
                                                           jint batches, jint batchSize) {
  JavaVM* vm = nullptr;
  env->GetJavaVM(&vm);
  const jstring shared = static_cast<jstring>(env->NewGlobalRef(text));
  for (jint batch = 0; batch < batches; ++batch) {
    std::thread([&] {
      JNIEnv* threadEnv = nullptr;
      vm->AttachCurrentThread(reinterpret_cast<void**>(&threadEnv), nullptr);
      loop(threadEnv, kind, shared, batchSize);
      vm->DetachCurrentThread();
    }).join();
  }
  env->DeleteGlobalRef(shared);
}
