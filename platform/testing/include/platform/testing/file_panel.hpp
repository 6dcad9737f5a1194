#pragma once

#include <optional>
#include <string>

#include "platform/file_panel.hpp"

// A stand-in for the toolkit's file chooser, for tests that exercise what
// surrounds a panel without a display. Kept apart from overrides.hpp: only
// programs that link the desktop pieces can use it.
namespace platform::testing {

// Called in place of the chooser by every later runFilePanel, on the same
// thread and with the same options; it answers as the chooser does (calling
// options.answered, then returning the choice). Null brings the chooser back.
using FilePanelStandIn = std::optional<std::string> (*)(const FilePanelOptions& options);
void replaceFilePanel(FilePanelStandIn standIn);

}  // namespace platform::testing
