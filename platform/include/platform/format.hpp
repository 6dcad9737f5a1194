#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// One value for a format: a string object (absent prints as "(null)"), a C
// string, a signed or unsigned integer or a double.
using FormatValue = std::variant<std::optional<std::string>, const char*, std::int64_t, std::uint64_t, double>;

// The platform's string formatting: printf conversions plus %@, which inserts
// a string object. Values are consumed in order; a missing value formats as
// "(null)" or 0 rather than reading past the list.
std::string formatWithValues(std::string_view format, const std::vector<FormatValue>& values);

namespace detail {
template <typename T>
FormatValue toFormatValue(const T& value) {
  if constexpr (std::same_as<T, bool>) {
    return static_cast<std::int64_t>(value);
  } else if constexpr (std::signed_integral<T>) {
    return static_cast<std::int64_t>(value);
  } else if constexpr (std::unsigned_integral<T>) {
    return static_cast<std::uint64_t>(value);
  } else if constexpr (std::floating_point<T>) {
    return static_cast<double>(value);
  } else if constexpr (std::convertible_to<T, const char*>) {
    return static_cast<const char*>(value);
  } else if constexpr (std::same_as<T, std::optional<std::string>>) {
    return value;
  } else {
    return std::optional<std::string>(std::string(value));
  }
}
}  // namespace detail

template <typename... Args>
std::string format(std::string_view format, const Args&... args) {
  return formatWithValues(format, {detail::toFormatValue(args)...});
}

}  // namespace platform
