// The null flavour, part of the checklist in unsupported.cpp: what the bridge
// library's desktop pieces (`platform_desktop`) take from a flavour.

#include "injected_answers.hpp"
#include "platform/file_panel.hpp"
#include "platform/full_screen.hpp"
#include "unsupported.hpp"

namespace platform {

// file_panel.hpp: the interface's own way of saying there is none.
std::optional<std::string> whyNoFilePanel() {
  if (detail::injectedFilePanel() != nullptr) return std::nullopt;
  return "no file panel: the platform has no back end";
}
std::optional<std::string> runFilePanel(const FilePanelOptions& options) {
  if (const detail::FilePanelStandIn standIn = detail::injectedFilePanel()) return standIn(options);
  detail::unsupported("the file panel");
}

// full_screen.hpp
bool processHasFullScreenWindow() { detail::unsupported("the windows' state"); }

}  // namespace platform
