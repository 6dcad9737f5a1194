#include "application_name.hpp"

#include <algorithm>
#include <string_view>

#include "hostbridge.h"
#include "jni_support.hpp"
#include "platform/bundle.hpp"
#include "platform/exception.hpp"
#include "platform/string.hpp"

namespace hostbridge {

namespace {

constexpr std::string_view kJarSuffix = ".jar";

// The bundle whose launcher started this JVM; a plain java has none.
std::optional<std::string> bundleName() {
  try {
    return platform::Bundle::main().infoDictionary().lenient(&platform::PlistDictionary::string, "CFBundleName");
  } catch (const platform::Exception&) {
    return std::nullopt;
  }
}

// What a JNI call gave, or null when it raised an exception, which is
// cleared: the name is a nicety that must not fail a dialog.
template <typename T>
T orNull(JNIEnv* env, T result) {
  if (env->ExceptionCheck() == JNI_FALSE) return result;
  env->ExceptionClear();
  return nullptr;
}

std::optional<std::string> systemProperty(JNIEnv* env, const char* key) {
  const LocalRef system(env, orNull(env, env->FindClass("java/lang/System")));
  if (system.get() == nullptr) return std::nullopt;
  const auto systemClass = static_cast<jclass>(system.get());
  const jmethodID getProperty =
      orNull(env, env->GetStaticMethodID(systemClass, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;"));
  if (getProperty == nullptr) return std::nullopt;
  const LocalRef name(env, orNull(env, env->NewStringUTF(key)));
  if (name.get() == nullptr) return std::nullopt;
  const LocalRef value(env, orNull(env, env->CallStaticObjectMethod(systemClass, getProperty, name.get())));
  if (value.get() == nullptr) return std::nullopt;
  const platform::OwnedString text =
      platform::OwnedString::retain(ConvertToNSString(env, static_cast<jstring>(value.get())));
  if (!text) return std::nullopt;
  return platform::fileSystemRepresentation(text.get());
}

ApplicationName readApplicationName(JNIEnv* env) {
  ApplicationName java = nameFromJavaCommand(systemProperty(env, "sun.java.command").value_or(""));
  if (auto bundle = bundleName(); bundle && !bundle->empty()) java.name = std::move(bundle);
  return java;
}

}  // namespace

ApplicationName nameFromJavaCommand(const std::string& command) {
  ApplicationName result;
  // The java command gives a jar as it was given, an absolute path (the
  // launcher's, which may hold spaces) or a word; a main class is one word.
  const std::string_view text(command);
  for (std::size_t at = text.find(kJarSuffix); at != std::string_view::npos; at = text.find(kJarSuffix, at + 1)) {
    const std::size_t end = at + kJarSuffix.size();
    if (end != text.size() && text[end] != ' ') continue;
    const std::string_view path = text.substr(0, at);
    if (!path.starts_with('/') && path.find(' ') != std::string_view::npos) break;
    const std::string_view stem = path.substr(path.find_last_of('/') + 1);
    if (!stem.empty()) result.name = std::string(stem);
    return result;
  }
  std::string_view mainClass = text.substr(0, text.find(' '));
  // module/class
  mainClass.remove_prefix(mainClass.find('/') + 1);
  const std::string_view simpleName = mainClass.substr(mainClass.find_last_of('.') + 1);
  if (simpleName.empty()) return result;
  result.name = std::string(simpleName);
  std::string windowClass(mainClass);
  std::replace(windowClass.begin(), windowClass.end(), '.', '-');
  result.windowClass = std::move(windowClass);
  return result;
}

const ApplicationName& applicationName(JNIEnv* env) {
  static const ApplicationName name = readApplicationName(env);
  return name;
}

}  // namespace hostbridge
