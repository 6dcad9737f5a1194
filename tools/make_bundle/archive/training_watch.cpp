#include "archive/training_watch.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/process_windows.hpp"

namespace make_bundle {

namespace {

using namespace std::chrono_literals;

// Asking the display costs a connection each time; the windows change far
// more slowly than the class log is read.
constexpr auto kWindowsInterval = 250ms;
// After a title named the document, as after a first window without one.
constexpr auto kQuietAfterDocument = 3s;
// A slow application may sit between its first window and opening the
// document for longer than the quiet after a window (JOSM on two cores:
// its update checks first), so without a title to tell, the quiet must be
// longer than such a pause.
constexpr auto kQuietWithoutTitle = 10s;
// A shorter stem would be found in titles that do not name the document.
constexpr std::size_t kShortestStem = 3;

bool namesDocument(const std::string& title, const std::string& document) {
  if (title.find(document) != std::string::npos) return true;
  const std::string stem = std::filesystem::path(document).stem().string();
  return stem.size() >= kShortestStem && title.find(stem) != std::string::npos;
}

}  // namespace

TrainingWatch::TrainingWatch(std::filesystem::path classLog, std::vector<std::string> documents)
    : loading_(std::move(classLog)), documents_(std::move(documents)) {}

void TrainingWatch::lookAtWindows(int pid, Clock::time_point now) {
  if (lookedAt_ && now - *lookedAt_ < kWindowsInterval) return;
  lookedAt_ = now;
  for (const auto& window : platform::processWindows(pid)) {
    if (!windowClass_ && !window.windowClass.empty()) windowClass_ = window.windowClass;
    if (documentShown_) continue;
    const bool named = std::any_of(documents_.begin(), documents_.end(), [&window](const std::string& document) {
      return namesDocument(window.title, document);
    });
    if (named) documentShown_ = now;
  }
}

bool TrainingWatch::settled(int pid, Clock::time_point now) {
  const bool quiet = loading_.settled(now);
  if (!loading_.windowShown()) return quiet;
  lookAtWindows(pid, now);
  if (documents_.empty()) return quiet;
  const auto lastClass = loading_.lastClass().value_or(now);
  if (documentShown_) return now - std::max(lastClass, *documentShown_) >= kQuietAfterDocument;
  return now - lastClass >= kQuietWithoutTitle;
}

std::vector<std::string> documentNames(const std::vector<std::string>& arguments) {
  std::vector<std::string> names;
  for (const auto& argument : arguments) {
    std::error_code error;
    const std::filesystem::path path(argument);
    if (path.has_filename() && std::filesystem::exists(path, error)) names.push_back(path.filename().string());
  }
  return names;
}

}  // namespace make_bundle
