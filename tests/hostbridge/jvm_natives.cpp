// Native methods of hostbridgetest.Natives: they call the bridge library's
// exports the way other native code in the process would.
#include <jni.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "hostbridge.h"
#include "os_access.hpp"
#include "platform/exception.hpp"

namespace {

enum Conversion : jint {
  kCreateFromNSString = 0,
  kCreateFromCFStringRef = 1,
  kNSStringToJavaString = 2,
  kNormalizedPath = 3,
};

// The sockets that holdDisplay keeps, by display number.
std::mutex heldDisplaysMutex;
std::map<int, int> heldDisplays;

NSString* toNSString(jlong handle) { return reinterpret_cast<NSString*>(static_cast<std::intptr_t>(handle)); }

jstring convert(JNIEnv* env, jint conversion, NSString* string) {
  switch (conversion) {
    case kCreateFromNSString:
      return CreateJavaStringFromNSString(env, string);
    case kCreateFromCFStringRef:
      return CreateJavaStringFromCFStringRef(env, string);
    case kNSStringToJavaString:
      return NSStringToJavaString(env, string);
    default:
      return NormalizedPathJavaStringFromNSString(env, string);
  }
}

jobjectArray toJavaArray(JNIEnv* env, const std::vector<std::string>& values) {
  const jclass stringClass = env->FindClass("java/lang/String");
  if (stringClass == nullptr) return nullptr;
  const jobjectArray array = env->NewObjectArray(static_cast<jsize>(values.size()), stringClass, nullptr);
  if (array == nullptr) return nullptr;
  for (std::size_t index = 0; index < values.size(); ++index) {
    const jstring value = env->NewStringUTF(values[index].c_str());
    if (value == nullptr) return nullptr;
    env->SetObjectArrayElement(array, static_cast<jsize>(index), value);
    env->DeleteLocalRef(value);
  }
  return array;
}

// Everything written to standard error while body runs, by Java or native
// code, in the order written.
std::string captureStandardError(const std::function<void()>& body) {
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  std::FILE* capture = std::tmpfile();
  ::dup2(::fileno(capture), STDERR_FILENO);
  body();
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string text;
  std::rewind(capture);
  for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture)) text += static_cast<char>(c);
  std::fclose(capture);
  return text;
}

// One conversion with the observations the tests compare: the platform
// exception raised (name|reason), the Java exception left pending (its class),
// the result ("null", "string", or "none" when an exception unwound the call),
// and what went to standard error.
std::vector<std::string> observeConversion(JNIEnv* env, jint conversion, NSString* string) {
  std::string raised;
  std::string pending;
  std::string result = "none";
  const std::string logged = captureStandardError([&] {
    try {
      const jstring converted = convert(env, conversion, string);
      result = converted == nullptr ? "null" : "string";
      if (converted != nullptr && !env->ExceptionCheck()) env->DeleteLocalRef(converted);
    } catch (const platform::Exception& error) {
      raised = error.name() + "|" + error.reason();
    } catch (const std::exception& error) {
      raised = std::string("unexpected|") + error.what();
    }
    const jthrowable exception = env->ExceptionOccurred();
    if (exception != nullptr) {
      env->ExceptionClear();
      const jclass outOfMemory = env->FindClass("java/lang/OutOfMemoryError");
      pending = env->IsInstanceOf(exception, outOfMemory) != JNI_FALSE ? "OutOfMemoryError" : "other";
      env->DeleteLocalRef(outOfMemory);
      env->DeleteLocalRef(exception);
    }
  });
  return {raised, pending, result, logged};
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_hostbridgetest_Natives_toNSString(JNIEnv* env, jclass /*unused*/, jstring string) {
  return static_cast<jlong>(reinterpret_cast<std::intptr_t>(ConvertToNSString(env, string)));
}

JNIEXPORT jstring JNICALL Java_hostbridgetest_Natives_fromNSString(JNIEnv* env, jclass /*unused*/, jlong string,
                                                                   jint conversion) {
  return convert(env, conversion, toNSString(string));
}

// A null JNIEnv makes any JNI call crash the test, so a null answer proves
// that none was made.
JNIEXPORT jboolean JNICALL Java_hostbridgetest_Natives_nullInputsGiveNullWithoutJni(JNIEnv* /*env*/,
                                                                                    jclass /*unused*/) {
  JNIEnv* none = nullptr;
  bool allNull = ConvertToNSString(none, nullptr) == nullptr;
  for (jint conversion = kCreateFromNSString; conversion <= kNormalizedPath; ++conversion) {
    allNull = allNull && convert(none, conversion, nullptr) == nullptr;
  }
  return allNull ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_hostbridgetest_Natives_theVMIsThisVM(JNIEnv* env, jclass /*unused*/) {
  JavaVM* vm = nullptr;
  env->GetJavaVM(&vm);
  return theVM != nullptr && theVM == vm ? JNI_TRUE : JNI_FALSE;
}

// Unloads and loads the library's state again: returns what JNI_OnLoad
// returned, or -1 when JNI_OnUnload did not clear theVM.
JNIEXPORT jint JNICALL Java_hostbridgetest_Natives_unloadAndLoadAgain(JNIEnv* env, jclass /*unused*/) {
  JavaVM* vm = nullptr;
  env->GetJavaVM(&vm);
  JNI_OnUnload(vm, nullptr);
  const bool cleared = theVM == nullptr;
  const jint version = JNI_OnLoad(vm, nullptr);
  return cleared ? version : -1;
}

JNIEXPORT void JNICALL Java_hostbridgetest_Natives_setEnvironment(JNIEnv* env, jclass /*unused*/, jstring name,
                                                                  jstring value) {
  const char* nameChars = env->GetStringUTFChars(name, nullptr);
  if (value == nullptr) {
    ::unsetenv(nameChars);
  } else {
    const char* valueChars = env->GetStringUTFChars(value, nullptr);
    ::setenv(nameChars, valueChars, 1);
    env->ReleaseStringUTFChars(value, valueChars);
  }
  env->ReleaseStringUTFChars(name, nameChars);
}

// {raised, pending, result, standard error}, on the calling thread.
JNIEXPORT jobjectArray JNICALL Java_hostbridgetest_Natives_observe(JNIEnv* env, jclass /*unused*/, jlong string,
                                                                   jint conversion) {
  return toJavaArray(env, observeConversion(env, conversion, toNSString(string)));
}

// The bridge library's one file-dialog delegate, as an address; 0 while none.
JNIEXPORT jlong JNICALL Java_hostbridgetest_Natives_delegateAddress(JNIEnv* /*env*/, jclass /*unused*/) {
  return static_cast<jlong>(reinterpret_cast<std::intptr_t>(gOSAccess));
}

// What went to standard error while action ran.
JNIEXPORT jstring JNICALL Java_hostbridgetest_Natives_standardErrorOf(JNIEnv* env, jclass /*unused*/, jobject action) {
  const std::string text = captureStandardError([&] {
    const jclass actionClass = env->GetObjectClass(action);
    env->CallVoidMethod(action, env->GetMethodID(actionClass, "run", "()V"));
    env->ExceptionCheck();
    env->DeleteLocalRef(actionClass);
  });
  return env->NewStringUTF(text.c_str());
}

// count rounds of every conversion, each result deleted at once: a local
// reference left behind by a conversion piles up in this one frame, where
// -Xcheck:jni reports it.
JNIEXPORT void JNICALL Java_hostbridgetest_Natives_churn(JNIEnv* env, jclass /*unused*/, jstring string, jint count) {
  for (jint round = 0; round < count; ++round) {
    NSString* converted = ConvertToNSString(env, string);
    for (jint conversion = kCreateFromNSString; conversion <= kNormalizedPath; ++conversion) {
      const jstring result = convert(env, conversion, converted);
      if (result == nullptr) return;
      env->DeleteLocalRef(result);
    }
  }
}

// Takes the abstract socket name that Xlib and XCB try first for X display
// number, answering nobody: listening, it accepts connections into its queue
// and never reads them; not listening, it refuses them, as where no server
// runs. Abstract names leave no file behind. The numbers are tried upwards
// from 4000, far above the displays that servers pick. Gives the number, or
// -1 when none could be taken.
JNIEXPORT jint JNICALL Java_hostbridgetest_Natives_holdDisplay(JNIEnv* /*env*/, jclass /*unused*/, jboolean listening) {
  constexpr int kFirst = 4000;
  constexpr int kLast = 4999;
  for (int number = kFirst; number <= kLast; ++number) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return -1;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    // A socket file of a real server at that number would be tried next.
    if (::access(name.c_str(), F_OK) != 0 && ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        (listening == JNI_FALSE || ::listen(descriptor, 8) == 0)) {
      const std::lock_guard lock(heldDisplaysMutex);
      heldDisplays[number] = descriptor;
      return number;
    }
    ::close(descriptor);
  }
  return -1;
}

JNIEXPORT void JNICALL Java_hostbridgetest_Natives_releaseDisplay(JNIEnv* /*env*/, jclass /*unused*/, jint number) {
  const std::lock_guard lock(heldDisplaysMutex);
  if (const auto held = heldDisplays.find(number); held != heldDisplays.end()) {
    ::close(held->second);
    heldDisplays.erase(held);
  }
}

}  // extern "C"
