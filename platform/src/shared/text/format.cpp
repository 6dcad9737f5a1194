#include "platform/format.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <type_traits>

namespace platform {
namespace {

constexpr const char* kNull = "(null)";

std::string printfOne(const std::string& spec, auto value) {
  const int size = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (size <= 0) {
    return {};
  }
  std::string out(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(out.data(), out.size(), spec.c_str(), value);
  out.resize(static_cast<std::size_t>(size));
  return out;
}

std::string asObject(const FormatValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::optional<std::string>>) {
          return v ? *v : kNull;
        } else if constexpr (std::is_same_v<T, const char*>) {
          return v != nullptr ? v : kNull;
        } else {
          return std::to_string(v);
        }
      },
      value);
}

// A double for an integer conversion: toward zero and held to the range,
// NaN as 0. The format may be data that does not match the value, and the
// plain conversion is undefined outside the range.
std::int64_t truncated(double value) {
  constexpr double kTwoToThe63 = 9223372036854775808.0;
  if (std::isnan(value)) return 0;
  if (value >= kTwoToThe63) return std::numeric_limits<std::int64_t>::max();
  if (value < -kTwoToThe63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

std::int64_t asSigned(const FormatValue& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* u = std::get_if<std::uint64_t>(&value)) return static_cast<std::int64_t>(*u);
  if (const auto* d = std::get_if<double>(&value)) return truncated(*d);
  return 0;
}

double asDouble(const FormatValue& value) {
  if (const auto* d = std::get_if<double>(&value)) return *d;
  return static_cast<double>(asSigned(value));
}

const char* asCString(const FormatValue& value) {
  if (const auto* s = std::get_if<const char*>(&value)) return *s != nullptr ? *s : kNull;
  if (const auto* o = std::get_if<std::optional<std::string>>(&value)) return *o ? (*o)->c_str() : kNull;
  return kNull;
}

bool isFlagOrWidth(char c) {
  return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '.' || (c >= '1' && c <= '9');
}

bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Formats may come from a bundle's strings table, which is data: a width or
// precision beyond this is held to it, so that no text can ask for gigabytes.
constexpr std::size_t kMaxFieldSize = 256;

// Digits at the start of text, read no further than kMaxFieldSize.
std::size_t boundedNumber(std::string_view text) {
  std::size_t value = 0;
  for (const char c : text) value = std::min(value * 10 + static_cast<std::size_t>(c - '0'), kMaxFieldSize + 1);
  return std::min(value, kMaxFieldSize);
}

// Flags, width and precision as printf should see them, or nothing when the
// text between "%" and the conversion is not of that shape.
std::optional<std::string> fieldSpec(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isFlag(text[i])) ++i;
  std::string spec(text.substr(0, i));
  const std::size_t widthStart = i;
  while (i < text.size() && isDigit(text[i])) ++i;
  if (i > widthStart) spec += std::to_string(boundedNumber(text.substr(widthStart, i - widthStart)));
  if (i < text.size() && text[i] == '.') {
    const std::size_t precisionStart = ++i;
    while (i < text.size() && isDigit(text[i])) ++i;
    spec += "." + std::to_string(boundedNumber(text.substr(precisionStart, i - precisionStart)));
  }
  if (i != text.size()) return std::nullopt;
  return spec;
}

bool isLengthModifier(char c) { return c == 'l' || c == 'h' || c == 'z' || c == 'j' || c == 't' || c == 'q'; }

}  // namespace

std::string formatWithValues(std::string_view format, const std::vector<FormatValue>& values) {
  static const FormatValue kMissing = std::optional<std::string>{};
  std::string out;
  std::size_t next = 0;
  auto take = [&]() -> const FormatValue& { return next < values.size() ? values[next++] : kMissing; };

  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    std::size_t j = i + 1;
    while (j < format.size() && isFlagOrWidth(format[j])) ++j;
    while (j < format.size() && isLengthModifier(format[j])) ++j;
    if (j >= format.size()) {
      out.append(format.substr(i));
      break;
    }
    const char conversion = format[j];
    // Flags, width and precision are kept; the length modifier is replaced by
    // the one that matches the value as stored.
    std::size_t lengthModifier = i + 1;
    while (lengthModifier < j && !isLengthModifier(format[lengthModifier])) ++lengthModifier;
    const auto spec = fieldSpec(format.substr(i + 1, lengthModifier - i - 1));
    if (!spec) {
      out.append(format.substr(i, j - i + 1));
      i = j;
      continue;
    }
    const std::string& flags = *spec;
    switch (conversion) {
      case '%':
        out += '%';
        break;
      case '@':
        out += asObject(take());
        break;
      case 's':
        out += printfOne("%" + flags + "s", asCString(take()));
        break;
      case 'd':
      case 'i':
        out += printfOne("%" + flags + "lld", static_cast<long long>(asSigned(take())));
        break;
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        out += printfOne("%" + flags + "ll" + conversion, static_cast<unsigned long long>(asSigned(take())));
        break;
      case 'f':
      case 'g':
      case 'e':
        out += printfOne("%" + flags + conversion, asDouble(take()));
        break;
      case 'c':
        out += static_cast<char>(asSigned(take()));
        break;
      default:
        out.append(format.substr(i, j - i + 1));
        break;
    }
    i = j;
  }
  return out;
}

}  // namespace platform
