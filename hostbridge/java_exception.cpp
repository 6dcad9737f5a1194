#include "java_exception.hpp"

#include "main_thread.hpp"
#include "platform/call_stack.hpp"
#include "platform/environment.hpp"
#include "platform/exception.hpp"
#include "platform/format.hpp"
#include "platform/system_log.hpp"

namespace hostbridge {
namespace {

// Set to any value, the empty string included; read at every check.
bool isSet(const char* variable) { return platform::environmentVariable(variable).has_value(); }

}  // namespace

void CheckPendingJavaException(JNIEnv* env) {
  // ExceptionCheck answers what ExceptionOccurred would, without making a
  // local reference to the exception.
  if (env->ExceptionCheck() == JNI_FALSE) return;
  platform::systemLog("ExceptionOccurred!");

  if (isMainThread()) {
    if (isSet("JNU_APPKIT_TRACE")) {
      env->ExceptionDescribe();
      platform::systemLog(platform::format("%@", platform::arrayDescription(platform::callStackSymbols())));
    } else {
      env->ExceptionClear();
    }
  }

  if (isSet("JNU_NO_COCOA_EXCEPTION")) {
    env->ExceptionClear();
    return;
  }
  throw platform::Exception("NSGenericException", "Java Exception");
}

}  // namespace hostbridge
