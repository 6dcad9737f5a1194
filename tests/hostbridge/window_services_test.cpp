// The window services on older systems, reached with the platform layer's
// injected system version; the current system's rows run in a real JVM
// (WindowServicesTest).
#include <gtest/gtest.h>
#include <jni.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "os_access.hpp"
#include "platform/testing/overrides.hpp"
#include "platform/window_tabbing.hpp"
#include "support/files.hpp"
#include "support/flavour.hpp"
#include "support/plist_writer.hpp"
#include "support/temporary_folder.hpp"

extern "C" {
JNIEXPORT void JNICALL Java_com_moravane_jni_OSAccess_systemTweak(JNIEnv* env, jobject receiver);
JNIEXPORT jint JNICALL Java_com_moravane_jni_OSAccess_getPreferTabs(JNIEnv* env, jobject receiver);
}

namespace {

namespace fs = std::filesystem;

const bool kGnustep = test_support::isFlavour("gnustep");

// A global domain whose AppleWindowTabbingMode is "always", in a configuration
// folder removed afterwards; on GNUstep in the defaults folder of the home
// folder the test runs with, its own.
class OlderSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string domain =
        test_support::plistBytes({{"AppleWindowTabbingMode", test_support::PlistValue::str("always")}});
    if (kGnustep) {
      const fs::path defaults = fs::path(std::getenv("HOME")) / "GNUstep/Defaults";
      fs::create_directories(defaults);
      test_support::writeBytes(defaults / "NSGlobalDomain.plist", domain);
    } else {
      config_.write("GlobalPreferences.plist", domain);
    }
    ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
  }
  void TearDown() override {
    platform::testing::overrideOperatingSystemVersion(std::nullopt);
    ::unsetenv("XDG_CONFIG_HOME");
  }

  test_support::TemporaryFolder config_{"window_services"};
};

TEST_F(OlderSystem, BeforeSierraNoDelegateNoTabbingSwitchAndNoPreference) {
  platform::testing::overrideOperatingSystemVersion(platform::OperatingSystemVersion{10, 11, 6});
  Java_com_moravane_jni_OSAccess_systemTweak(nullptr, nullptr);
  EXPECT_EQ(gOSAccess, nullptr);
  EXPECT_TRUE(platform::allowsAutomaticWindowTabbing());
  EXPECT_EQ(Java_com_moravane_jni_OSAccess_getPreferTabs(nullptr, nullptr), 1);

  platform::testing::overrideOperatingSystemVersion(platform::OperatingSystemVersion{10, 12, 0});
  EXPECT_EQ(Java_com_moravane_jni_OSAccess_getPreferTabs(nullptr, nullptr), 3);
  Java_com_moravane_jni_OSAccess_systemTweak(nullptr, nullptr);
  EXPECT_NE(gOSAccess, nullptr);
  EXPECT_FALSE(platform::allowsAutomaticWindowTabbing());
}

}  // namespace
