#include "os_access.hpp"

#include <string_view>

#include "java_exception.hpp"
#include "jni_support.hpp"
#include "platform/paths.hpp"
#include "platform/string.hpp"

OSAccess* gOSAccess = nullptr;

bool OSAccess::askFilenameFilter(NSString* path) {
  // GTK calls back on whichever thread runs its loop, which need not be the
  // one that opened the dialog.
  JNIEnv* env = hostbridge::currentEnv();
  if (env == nullptr) return true;
  // GTK asks many times for every file: each call gives its local references
  // back, whatever way it ends.
  const hostbridge::LocalRef pathString(env, NormalizedPathJavaStringFromNSString(env, path));
  const hostbridge::LocalRef filterClass(env, env->GetObjectClass(_filter));
  const jmethodID accept = env->GetMethodID(static_cast<jclass>(filterClass.get()), "accept", "(Ljava/lang/String;)Z");
  jboolean accepted = JNI_FALSE;
  if (accept != nullptr) accepted = env->CallBooleanMethod(_filter, accept, pathString.get());
  hostbridge::CheckPendingJavaException(env);
  return accepted != JNI_FALSE;
}

bool OSAccess::panelShouldEnableURL(const char* path) {
  if (_filter == nullptr) return true;
  const std::string filePath(path);
  // Folders stay open for navigation. Anything else that is no regular file
  // (a FIFO, a socket, a device, a link to one) holds no document: reading
  // it could block or never end, so a filtered dialog neither lists nor
  // returns it. Only regular files, and what cannot be examined, are the
  // filter's to judge.
  switch (platform::fileKind(filePath)) {
    case platform::FileKind::directory:
      return true;
    case platform::FileKind::other:
      return false;
    case platform::FileKind::regular:
    case platform::FileKind::missing:
      break;
  }
  const platform::OwnedString text = platform::OwnedString::withFileSystemRepresentation(filePath);
  return askFilenameFilter(text.get());
}

jobject OSAccess::filter() const noexcept { return _filter; }

void OSAccess::setFilter(jobject filter) noexcept { _filter = filter; }
