// What the launcher reads from the tools it runs: the report of java
// -version and the home that java_home prints.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_support.hpp"
#include "java_search.hpp"
#include "platform/exception.hpp"

namespace {

struct Request {
  std::int32_t version;
  std::optional<std::int32_t> maximum;
  bool jnlpMode;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string output(reinterpret_cast<const char*>(data), size);
  try {
    if (const auto versionText = jreVersionText(output)) {
      fuzz::require(extractMajorVersion(versionText) >= 0, "a major version is not negative");
    }
  } catch (const platform::Exception&) {
  }
  for (const Request& request : {Request{7, std::nullopt, false}, Request{8, std::nullopt, true},
                                 Request{17, std::nullopt, false}, Request{17, 21, false}}) {
    try {
      [[maybe_unused]] const auto home = jdkHomeFromOutput(output, request.version, request.maximum, request.jnlpMode);
    } catch (const platform::Exception&) {
    }
  }
  return 0;
}
