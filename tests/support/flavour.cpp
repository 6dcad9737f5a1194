/*
 * Compares a name with PLATFORM_FLAVOUR, a macro fixed at compile time.
 */
#include "support/flavour.hpp"

namespace test_support {

bool isFlavour(std::string_view name) { return name == PLATFORM_FLAVOUR; }

}  // namespace test_support
