#pragma once

#include <jni.h>

namespace hostbridge {

// The library's reaction to a pending Java exception: returns at once when
// none is pending; otherwise logs "ExceptionOccurred!", describes or clears
// the exception when called on the main thread (JNU_APPKIT_TRACE chooses),
// and raises platform::Exception NSGenericException "Java Exception" unless
// JNU_NO_COCOA_EXCEPTION is set, in which case it clears the exception.
void CheckPendingJavaException(JNIEnv* env);

}  // namespace hostbridge
