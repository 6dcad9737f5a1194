#include "placeholders.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(Placeholders, ExpandWhereGivenAndOnlyOnce) {
  struct Case {
    const char* text;
    std::optional<std::string> runtime;
    const char* expanded;
  };
  const Case cases[] = {
      {"$APP_ROOT/Contents/Java", std::nullopt, "/Apps/My App.app/Contents/Java"},
      {"$APP_ROOT:$APP_ROOT", std::nullopt, "/Apps/My App.app:/Apps/My App.app"},
      {"$JVM_RUNTIME/lib", std::nullopt, "$JVM_RUNTIME/lib"},
      {"$JVM_RUNTIME/lib", "/rt", "/rt/lib"},
      {"-Dboth=$APP_ROOT|$JVM_RUNTIME", "/rt", "-Dboth=/Apps/My App.app|/rt"},
      {"$app_root $APP_ROO $JVM_RUNTIMEX", "/rt", "$app_root $APP_ROO /rtX"},
      {"", "/rt", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expandPlaceholders(c.text, {.appRoot = "/Apps/My App.app", .jvmRuntime = c.runtime}), c.expanded)
        << c.text;
  }
}

// A placeholder's own replacement is text: a bundle path that holds
// "$APP_ROOT" stays as it is, and so does a runtime path that holds it.
TEST(Placeholders, ReplacementIsNotScannedForItsOwnPlaceholder) {
  EXPECT_EQ(expandPlaceholders("$APP_ROOT/x", {.appRoot = "/a/$APP_ROOT"}), "/a/$APP_ROOT/x");
  EXPECT_EQ(expandPlaceholders("$JVM_RUNTIME", {.appRoot = "/a", .jvmRuntime = "$APP_ROOT"}), "$APP_ROOT");
}

TEST(Placeholders, UserHomeWhereGiven) {
  struct Case {
    const char* text;
    std::optional<std::string> home;
    const char* expanded;
    const char* appRoot = "/Apps/My App.app";
  };
  const Case cases[] = {
      {"-Duserfpdir=$USER_HOME/.config/app", "/home/first-last", "-Duserfpdir=/home/first-last/.config/app"},
      {"$USER_HOME|$APP_ROOT|$USER_HOME", "/home/a b", "/home/a b|/Apps/My App.app|/home/a b"},
      {"$USER_HOME/x", std::nullopt, "$USER_HOME/x"},
      {"$user_home $USER_HOM", "/home/a", "$user_home $USER_HOM"},
      // The home comes first: what the bundle path brings in stays text.
      {"$APP_ROOT", "/home/a", "/Apps/$USER_HOME.app", "/Apps/$USER_HOME.app"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expandPlaceholders(c.text, {.appRoot = c.appRoot, .userHome = c.home}), c.expanded) << c.text;
  }
}

// "$JVM_RUNTIME" is replaced in the text that "$APP_ROOT" left.
TEST(Placeholders, RuntimeIsReplacedAfterTheBundlePath) {
  EXPECT_EQ(expandPlaceholders("$APP_ROOT", {.appRoot = "/a/$JVM_RUNTIME", .jvmRuntime = "/rt"}), "/a//rt");
}

}  // namespace
