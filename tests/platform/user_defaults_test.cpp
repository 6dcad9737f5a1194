/*
 * Checks which domain's file platform::UserDefaults answers from when an application's domain and
 * the global one are both there. The fixture points XDG_CONFIG_HOME at a scratch folder; in the
 * gnustep flavour it also makes config there a link to the real defaults folder, so that the test
 * writes its files through the same config/ paths in both flavours.
 */
#include "platform/user_defaults.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/demo_bundle.hpp"
#include "support/flavour.hpp"
#include "support/saved_environment.hpp"

namespace {

using test_support::plist;

const bool kGnustep = test_support::isFlavour("gnustep");

// A scratch configuration folder, where the defaults domains are read: the
// XDG configuration folder, or GNUstep's defaults folder below the home
// folder the tests give it, which it reads once a process.
class UserDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    if (kGnustep) {
      std::filesystem::create_directories(gnustepDefaults());
      // The target is made first, and config must not exist yet, or the link could not be created.
      std::filesystem::create_directory_symlink(gnustepDefaults(), folder_ / "config");
    }
  }

  void TearDown() override {
    if (kGnustep) std::filesystem::remove_all(gnustepDefaults().parent_path());
  }

  // Needs TEST_OWN_HOME to be set, since a null from getenv cannot become a path; it is called in
  // the gnustep flavour alone.
  static std::filesystem::path gnustepDefaults() {
    return std::filesystem::path(std::getenv("TEST_OWN_HOME")) / "GNUstep/Defaults";
  }

  // Where the domain's file is, below the folder.
  static std::string domainFile(const std::string& domain) {
    if (domain == "global") return kGnustep ? "config/NSGlobalDomain.plist" : "config/GlobalPreferences.plist";
    return "config/" + domain + ".plist";
  }

  // Constructed before SetUp runs, so it meets XDG_CONFIG_HOME as it was before the test's own
  // value.
  test_support::SavedEnvironment saved_{{"XDG_CONFIG_HOME"}};
  test_support::TemporaryFolder folder_{"user_defaults_test"};
};

TEST_F(UserDefaultsTest, UserDefaultsDictionaryByDomain) {
  // This file lies just outside the configuration folder, where the identifier ../evil would lead.
  // Its globalOnly is a string, while the global domain's is a dictionary.
  folder_.write("config/../evil.plist", plist("<key>globalOnly</key><string>evil</string>"));
  folder_.write(domainFile("com.example.demo"), plist("<key>/com/example/demo/</key><dict><key>JVMOptions/</key><dict>"
                                                      "<key>-Xmx</key><string>-Xmx2g</string></dict></dict>"
                                                      "<key>notADictionary</key><string>x</string>"));
  // The same node is here but empty: finding -Xmx below shows that the application's own domain
  // comes before the global one.
  folder_.write(domainFile("global"),
                plist("<key>/com/example/demo/</key><dict/><key>globalOnly</key><dict><key>a</key><string>b</string>"
                      "</dict><key>AppleInterfaceStyle</key><string>Dark</string>"));
  const platform::UserDefaults defaults(std::string("com.example.demo"));
  const auto node = defaults.dictionary("/com/example/demo/");
  ASSERT_TRUE(node);
  const auto options = node->dictionary("JVMOptions/");
  ASSERT_TRUE(options);
  EXPECT_EQ(options->stringEntries(), (platform::StringPairs{{"-Xmx", "-Xmx2g"}}));
  // The application's domain has no such key, so the global one answers; the string lookup further
  // down falls back alike.
  EXPECT_TRUE(defaults.dictionary("globalOnly"));
  EXPECT_FALSE(defaults.dictionary("notADictionary"));
  EXPECT_FALSE(defaults.dictionary("missing"));
  EXPECT_EQ(defaults.string("AppleInterfaceStyle"), "Dark");

  // An identifier that would leave the configuration folder names no domain.
  EXPECT_TRUE(platform::UserDefaults(std::string("../evil")).dictionary("globalOnly"));
}

}  // namespace
