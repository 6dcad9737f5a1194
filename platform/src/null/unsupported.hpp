#pragma once

#include <string>

namespace platform::detail {

// What every service of the null flavour ends with: a platform::Exception
// that names the service.
[[noreturn]] void unsupported(const std::string& service);

}  // namespace platform::detail
