// The window services on older systems, reached with the platform layer's
// injected system version; the current system's rows run in a real JVM
// (WindowServicesTest).
#include <gtest/gtest.h>
#include <jni.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "os_access.hpp"
#include "platform/testing/overrides.hpp"
#include "platform/window_tabbing.hpp"

extern "C" {
JNIEXPORT void JNICALL Java_com_moravane_jni_OSAccess_systemTweak(JNIEnv* env, jobject receiver);
JNIEXPORT jint JNICALL Java_com_moravane_jni_OSAccess_getPreferTabs(JNIEnv* env, jobject receiver);
}

namespace {

namespace fs = std::filesystem;

// A global domain whose AppleWindowTabbingMode is "always", in a configuration
// folder removed afterwards.
class OlderSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "window_services_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    config_ = pattern;
    std::ofstream(config_ / "GlobalPreferences.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>AppleWindowTabbingMode</key><string>always</string></dict></plist>\n";
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override {
    platform::testing::overrideOperatingSystemVersion(std::nullopt);
    ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(config_);
  }

  fs::path config_;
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
