/*
 * Sets five variables, rewrites the process environment in one call and reads them back, so that
 * single, repeated, absent and near-miss placeholders go through the same pass.
 */
#include "environment_rewrite.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>

#include "support/saved_environment.hpp"

extern char** environ;

namespace {

TEST(Environment, AppRootIsReplacedInEveryValue) {
  const test_support::SavedEnvironment saved(
      {"PROPS_RESOURCES", "PROPS_TWICE", "PROPS_PLAIN", "PROPS_ALMOST", "PROPS_EQUALS"});
  ::setenv("PROPS_RESOURCES", "$APP_ROOT/Contents/Resources", 1);
  ::setenv("PROPS_TWICE", "$APP_ROOT/lib:$APP_ROOT/ext", 1);
  ::setenv("PROPS_PLAIN", "/usr/lib", 1);
  ::setenv("PROPS_ALMOST", "$APP_ROO/x $APP_root", 1);
  ::setenv("PROPS_EQUALS", "a=$APP_ROOT=b", 1);
  // Counted after the variables are set and before the rewrite, so an entry added or lost by the
  // rewrite shows as a different total.
  const std::size_t count = [] {
    std::size_t n = 0;
    while (environ[n] != nullptr) ++n;
    return n;
  }();
  // The bundle path itself holds the placeholder: it is not expanded again.
  rewriteEnvironment("/Apps/My App.app/$APP_ROOT");
  EXPECT_STREQ(std::getenv("PROPS_RESOURCES"), "/Apps/My App.app/$APP_ROOT/Contents/Resources");
  EXPECT_STREQ(std::getenv("PROPS_TWICE"), "/Apps/My App.app/$APP_ROOT/lib:/Apps/My App.app/$APP_ROOT/ext");
  EXPECT_STREQ(std::getenv("PROPS_PLAIN"), "/usr/lib");
  EXPECT_STREQ(std::getenv("PROPS_ALMOST"), "$APP_ROO/x $APP_root");
  // This value holds equals signs of its own, so an entry's name must end at the first one.
  EXPECT_STREQ(std::getenv("PROPS_EQUALS"), "a=/Apps/My App.app/$APP_ROOT=b");
  std::size_t after = 0;
  while (environ[after] != nullptr) ++after;
  EXPECT_EQ(after, count);
}

}  // namespace
