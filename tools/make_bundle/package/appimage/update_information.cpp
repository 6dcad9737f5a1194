/*
 * Checks the text given for --update-information and writes it into a copy of the AppImage
 * runtime. checkUpdateInformation judges the text's form alone; withUpdateInformation trusts that
 * form and checks only that the text fits the section the runtime really has.
 */
#include "package/appimage/update_information.hpp"

#include <algorithm>
#include <vector>

#include "model/tool_error.hpp"
#include "package/appimage/elf_sections.hpp"

namespace make_bundle {

namespace {

// Keeps empty fields, so the count is the bars plus one: "a||b" gives three, and an empty text
// gives one. The result thus has a front(). The parts point into text, which must outlive them.
std::vector<std::string_view> barFields(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) return parts;
    start = bar + 1;
  }
}

}  // namespace

void checkUpdateInformation(std::string_view text) {
  // 1023 bytes pass and 1024 do not, as the closing zero needs the last one.
  if (text.size() >= kUpdateInformationSection) {
    throw UsageError("--update-information takes at most " + std::to_string(kUpdateInformationSection - 1) +
                     " bytes, the room the AppImage runtime has for it");
  }
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; })) {
    throw UsageError("--update-information takes printable ASCII only");
  }
  const auto parts = barFields(text);
  const bool noneEmpty = std::none_of(parts.begin(), parts.end(), [](std::string_view part) { return part.empty(); });
  constexpr std::size_t kGitHubFields = 5;
  if (parts.front() == "zsync" && parts.size() == 2 &&
      (parts[1].starts_with("https://") || parts[1].starts_with("http://")) &&
      parts[1].find(' ') == std::string::npos && parts[1].find("://") + 3 < parts[1].size()) {
    return;
  }
  if (parts.front() == "gh-releases-zsync" && parts.size() == kGitHubFields && noneEmpty) return;
  throw UsageError(
      "--update-information takes 'zsync|URL' (an http or https URL of the .zsync file) or "
      "'gh-releases-zsync|USER|REPO|RELEASE|FILE', the forms the AppImage update tools read");
}

std::string withUpdateInformation(std::string runtime, std::string_view text) {
  const auto section = elfSection(runtime, ".upd_info", "the AppImage runtime");
  if (!section) throw InputError("the AppImage runtime has no .upd_info section for the update information");
  // The one more is the closing zero.
  if (section->size < text.size() + 1) {
    throw InputError("the AppImage runtime's .upd_info section holds " + std::to_string(section->size) +
                     " bytes, too few for the update information");
  }
  // Cleared first, so that nothing the section held before remains after a shorter text, and a
  // zero follows it.
  std::fill_n(runtime.begin() + static_cast<std::ptrdiff_t>(section->offset), section->size, '\0');
  std::copy(text.begin(), text.end(), runtime.begin() + static_cast<std::ptrdiff_t>(section->offset));
  return runtime;
}

}  // namespace make_bundle
