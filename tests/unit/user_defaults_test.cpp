#include "platform/user_defaults.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "demo_bundle.hpp"
#include "support/saved_environment.hpp"

namespace {

using test_support::plist;

// A scratch configuration folder, where the defaults domains are read.
class UserDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1); }

  test_support::SavedEnvironment saved_{{"XDG_CONFIG_HOME"}};
  test_support::TemporaryFolder folder_{"user_defaults_test"};
};

TEST_F(UserDefaultsTest, UserDefaultsDictionaryByDomain) {
  folder_.write("config/com.example.demo.plist", plist("<key>/com/example/demo/</key><dict><key>JVMOptions/</key><dict>"
                                                       "<key>-Xmx</key><string>-Xmx2g</string></dict></dict>"
                                                       "<key>notADictionary</key><string>x</string>"));
  folder_.write("config/GlobalPreferences.plist",
                plist("<key>/com/example/demo/</key><dict/><key>globalOnly</key><dict><key>a</key><string>b</string>"
                      "</dict>"));
  const platform::UserDefaults defaults(std::string("com.example.demo"));
  const auto node = defaults.dictionary("/com/example/demo/");
  ASSERT_TRUE(node);
  const auto options = node->dictionary("JVMOptions/");
  ASSERT_TRUE(options);
  EXPECT_EQ(options->stringEntries(), (platform::StringPairs{{"-Xmx", "-Xmx2g"}}));
  EXPECT_TRUE(defaults.dictionary("globalOnly"));
  EXPECT_FALSE(defaults.dictionary("notADictionary"));
  EXPECT_FALSE(defaults.dictionary("missing"));

  // An identifier that would leave the configuration folder names no domain.
  folder_.write("evil.plist", plist("<key>globalOnly</key><string>evil</string>"));
  EXPECT_TRUE(platform::UserDefaults(std::string("../evil")).dictionary("globalOnly"));
}

}  // namespace
