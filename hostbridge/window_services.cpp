/*
 * Implements three native methods of the Java class OSAccess: one makes the file dialogs'
 * delegate, one reads the preferred window tabbing mode, and one tells whether the process has a
 * full-screen window. The first two do their work only when the system version is at least 10.12.
 */
#include <jni.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "os_access.hpp"
#include "platform/autorelease_pool.hpp"
#include "platform/bundle.hpp"
#include "platform/full_screen.hpp"
#include "platform/system_version.hpp"
#include "platform/user_defaults.hpp"
#include "platform/window_tabbing.hpp"

namespace {

constexpr platform::OperatingSystemVersion kWindowTabbing{10, 12, 0};

enum TabbingPreference : jint { kNoPreference = 1, kInFullScreen = 2, kAlways = 3 };

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_moravane_jni_OSAccess_systemTweak(JNIEnv* /*env*/, jobject /*receiver*/) {
  const platform::AutoreleasePool pool;
  // Below 10.12 this also leaves gOSAccess null, since the delegate is made only in the block
  // below.
  if (!platform::isOperatingSystemAtLeastVersion(kWindowTabbing)) return;
  static std::once_flag made;
  std::call_once(made, [] {
    // The release order lets a thread that loads the pointer with acquire order see a fully
    // constructed object.
    std::atomic_ref(gOSAccess).store(new OSAccess(), std::memory_order_release);
    // Linux desktops have no automatic window tabbing: switching it off only
    // records the application's wish in the platform layer.
    platform::setAllowsAutomaticWindowTabbing(false);
  });
}

JNIEXPORT jint JNICALL Java_com_moravane_jni_OSAccess_getPreferTabs(JNIEnv* /*env*/, jobject /*receiver*/) {
  const platform::AutoreleasePool pool;
  if (!platform::isOperatingSystemAtLeastVersion(kWindowTabbing)) return kNoPreference;
  const platform::UserDefaults defaults(platform::Bundle::main().identifier());
  const std::optional<std::string> mode = defaults.string("AppleWindowTabbingMode");
  // An unset mode and an unlisted one, such as "manual", both end as kNoPreference, 1.
  if (!mode) return kNoPreference;
  if (*mode == "always") return kAlways;
  if (*mode == "fullscreen") return kInFullScreen;
  return kNoPreference;
}

JNIEXPORT jboolean JNICALL Java_com_moravane_jni_OSAccess_getIsFullScreen(JNIEnv* /*env*/, jobject /*receiver*/) {
  const platform::AutoreleasePool pool;
  return platform::processHasFullScreenWindow() ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
