#include "platform/process.hpp"

#include <chrono>
#include <utility>

#include "platform/exception.hpp"
#include "text/utf_conversion.hpp"

namespace platform {
namespace {

constexpr const char* kLimitError = "ProcessLimitExceeded";

std::string describeDuration(std::chrono::milliseconds duration) {
  if (duration.count() % 1000 == 0) {
    return std::to_string(duration.count() / 1000) + " s";
  }
  return std::to_string(duration.count()) + " ms";
}

std::string decoded(std::string bytes, OutputDecoding decoding) {
  if (detail::isWellFormedUtf8(bytes)) return bytes;
  if (decoding == OutputDecoding::strict) return {};
  return *detail::utf16ToUtf8(*detail::utf8ToUtf16(bytes, detail::OnFault::replace), detail::OnFault::replace);
}

}  // namespace

// A short answer is read from both streams as it comes; a program that
// writes too much or too long is killed at once, and output held open by a
// process it left behind is not waited for beyond limits.afterExit.
ProcessOutput runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessLimits& limits, OutputDecoding decoding) {
  RunResult result;
  try {
    result = runProgram(program, arguments,
                        {.streams = Streams::captured,
                         .time = limits.total,
                         .grace = std::chrono::milliseconds(0),
                         .afterExit = limits.afterExit,
                         .capturedBytes = limits.streamBytes});
  } catch (const Exception& e) {
    if (e.name() != kProcessStartFailure) throw;
    throw Exception(kProcessStartFailure, "launch path not accessible: " + program + " (" + e.reason() + ")");
  }
  if (result.end == RunEnd::outOfTime) {
    throw Exception(kLimitError, program + " did not finish within " + describeDuration(limits.total));
  }
  if (result.end == RunEnd::tooMuchOutput) {
    const bool output = result.standardOutput.size() > limits.streamBytes;
    throw Exception(kLimitError, program + " wrote more than " + std::to_string(limits.streamBytes) + " bytes to its " +
                                     (output ? "standard output" : "standard error"));
  }
  return ProcessOutput{decoded(std::move(result.standardOutput), decoding),
                       decoded(std::move(result.standardError), decoding), result.exitStatus};
}

}  // namespace platform
