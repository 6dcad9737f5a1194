#pragma once

#include <string_view>

namespace test_support {

// Whether the tests were built for the platform flavour named ("linux",
// "gnustep", …), for the cases where the flavours rightly answer otherwise.
bool isFlavour(std::string_view name);

}  // namespace test_support
