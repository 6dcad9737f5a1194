#include "java/class_loading.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "model/tool_error.hpp"

namespace make_bundle {

namespace {

using namespace std::chrono_literals;

// After its window appeared, an application quiet this long waits for its
// user. Without a window the wait is longer: a program that has yet to start
// its toolkit may be reading its files or the network meanwhile.
constexpr auto kQuietAfterWindow = 3s;
constexpr auto kQuietWithoutWindow = 8s;

// The classes that start a GUI toolkit, and those of its first window, on
// X11 and Wayland (AWT and Swing), in JavaFX and in SWT. AWT loads its
// window peer once a window is made displayable, not with the toolkit.
constexpr std::array<std::string_view, 4> kToolkitClasses = {
    "sun.awt.X11.XToolkit", "sun.awt.wl.WLToolkit", "com.sun.glass.ui.Application", "org.eclipse.swt.widgets.Display"};
constexpr std::array<std::string_view, 4> kWindowClasses = {"sun.awt.X11.XWindowPeer", "sun.awt.wl.WLWindowPeer",
                                                            "com.sun.glass.ui.Window", "org.eclipse.swt.widgets.Shell"};

bool isOneOf(std::string_view name, const auto& names) {
  for (const auto candidate : names) {
    if (name == candidate) return true;
  }
  return false;
}

}  // namespace

ClassLoading::ClassLoading(std::filesystem::path log) : log_(std::move(log)) {}

void ClassLoading::read(Clock::time_point now) {
  // The runtime creates the log as it starts.
  if (!in_.is_open()) {
    in_.open(log_, std::ios::binary);
    if (!in_.is_open()) return;
  }
  std::array<char, 64 * 1024> buffer{};
  for (;;) {
    in_.read(buffer.data(), buffer.size());
    const auto count = in_.gcount();
    if (count <= 0) break;
    partial_.append(buffer.data(), static_cast<std::size_t>(count));
  }
  in_.clear();
  std::size_t start = 0;
  for (std::size_t end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n', start)) {
    const std::string_view line(partial_.data() + start, end - start);
    const std::string_view name = line.substr(0, line.find(' '));
    ++classes_;
    lastClass_ = now;
    toolkit_ = toolkit_ || isOneOf(name, kToolkitClasses);
    window_ = window_ || isOneOf(name, kWindowClasses);
    start = end + 1;
  }
  partial_.erase(0, start);
}

bool ClassLoading::settled(Clock::time_point now) {
  read(now);
  if (!lastClass_) return false;
  if (window_) return now - *lastClass_ >= kQuietAfterWindow;
  return !toolkit_ && now - *lastClass_ >= kQuietWithoutWindow;
}

std::string classLoadingOption(const std::filesystem::path& log) {
  // Quoted for the log's own parser, which would end the name at a colon or
  // comma; one file, however long, where the runtime would rotate at 20 MB.
  const std::string name = log.string();
  if (name.find('"') != std::string::npos) {
    throw InputError("cannot train in " + log.parent_path().string() + ": its name has a double quote");
  }
  return "-Xlog:class+load:file=\"" + name + "\":none:filecount=0";
}

}  // namespace make_bundle
