// The formatter with a format text that a bundle's strings table supplies,
// and values of every kind a caller can pass. The values come from the end
// of the input, the format text is the rest.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "platform/format.hpp"

namespace {

constexpr std::size_t kMaxValues = 4;
const std::array<const char*, 4> kTexts = {"Demo", "", "%@%s%d", "\xC3\xA9t\xC3\xA9"};
// Far above what one conversion gives: a field of at most 256 characters,
// or the digits of the largest double with such a precision.
constexpr std::size_t kMaxConversionSize = 1024;

platform::FormatValue value(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 5)) {
    case 0:
      return std::optional<std::string>();
    case 1:
      return std::optional<std::string>(input.PickValueInArray(kTexts));
    case 2:
      return input.ConsumeBool() ? input.PickValueInArray(kTexts) : nullptr;
    case 3:
      return input.ConsumeIntegral<std::int64_t>();
    case 4:
      return input.ConsumeIntegral<std::uint64_t>();
    default:
      return input.ConsumeFloatingPoint<double>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<platform::FormatValue> values(input.ConsumeIntegralInRange<std::size_t>(0, kMaxValues));
  for (auto& each : values) each = value(input);
  const std::string format = input.ConsumeRemainingBytesAsString();
  const std::string text = platform::formatWithValues(format, values);
  fuzz::require(text.size() <= (format.size() / 2 + 1) * kMaxConversionSize, "the text grows with the format only");
  return 0;
}
