#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace make_bundle {

// A training run's start as the runtime's log of the classes it loads tells
// it (-Xlog:class+load, one class a line, without decorations), read as the
// log grows: the classes loaded, whether a GUI toolkit started and a window
// appeared, and when the last class came.
class ClassLoading {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ClassLoading(std::filesystem::path log);

  // Reads what the log has gained since, as seen at now.
  void read(Clock::time_point now);

  // Reads, as read does. True once the application has settled: no new
  // class for a few seconds after its first window appeared or, when it
  // started no GUI toolkit, for somewhat longer after loading began. One
  // that started a toolkit and showed no window yet is still starting,
  // however quiet.
  bool settled(Clock::time_point now);

  [[nodiscard]] std::size_t classes() const { return classes_; }
  [[nodiscard]] bool toolkitStarted() const { return toolkit_; }
  [[nodiscard]] bool windowShown() const { return window_; }
  // When the last class was seen, if any was.
  [[nodiscard]] std::optional<Clock::time_point> lastClass() const { return lastClass_; }

 private:
  std::filesystem::path log_;
  std::ifstream in_;
  std::string partial_;  // a line the runtime has not finished writing
  std::size_t classes_ = 0;
  bool toolkit_ = false;
  bool window_ = false;
  std::optional<Clock::time_point> lastClass_;
};

// The runtime option that writes the log that ClassLoading reads.
std::string classLoadingOption(const std::filesystem::path& log);

}  // namespace make_bundle
