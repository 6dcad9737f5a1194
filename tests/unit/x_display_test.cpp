#include "x_display.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::detail::DisplayAddress;
using platform::detail::parseDisplayName;

// Display names as libxcb reads them: where each points, or that it names
// no display.
TEST(ParseDisplayName, FollowsTheXLibrariesReading) {
  struct Case {
    const char* name;
    std::optional<DisplayAddress> address;
  };
  // The screen after the dot is dropped but must still be a number: ":12.3" gives 12, while ":1."
  // and ":1.x" give nothing. The last colon separates the number, so "::1:9" is host "::1" with
  // display 9.
  const Case cases[] = {
      {":0", DisplayAddress{true, "", 0}},
      {":12.3", DisplayAddress{true, "", 12}},
      {"unix:3", DisplayAddress{true, "", 3}},
      {"unix/:6", DisplayAddress{true, "", 6}},
      {"unix/host:7", DisplayAddress{true, "", 7}},
      {"host:4", DisplayAddress{false, "host", 4}},
      {"host.example:1.0", DisplayAddress{false, "host.example", 1}},
      {"tcp/host:5", DisplayAddress{false, "host", 5}},
      {"tcp/:5", DisplayAddress{false, "localhost", 5}},
      {"[::1]:8", DisplayAddress{false, "::1", 8}},
      {"::1:9", DisplayAddress{false, "::1", 9}},
      {"inet6/::1:0", DisplayAddress{false, "::1", 0}},
      {"", std::nullopt},
      {"0", std::nullopt},
      {":", std::nullopt},
      {":x", std::nullopt},
      {":1.", std::nullopt},
      {":1.x", std::nullopt},
      {":1.2.3", std::nullopt},
      {":1 ", std::nullopt},
      {":-1", std::nullopt},
      {":+3", std::nullopt},
      {":1.-2", std::nullopt},
      {":99999999999", std::nullopt},
      {"host::10", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseDisplayName(c.name), c.address) << '"' << c.name << '"';
}

}  // namespace
