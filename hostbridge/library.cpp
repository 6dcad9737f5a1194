#include "hostbridge.h"

JavaVM* theVM = nullptr;

// Nothing else happens at load or unload: no lookups, no attached thread, and
// what later calls created stays as it is.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  theVM = vm;
  return JNI_VERSION_1_2;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* /*vm*/, void* /*reserved*/) { theVM = nullptr; }
