#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_panel.hpp"
#include "platform/system_version.hpp"

// Answers put in place of the machine's own, read on every call; only the
// test hooks (platform/testing) set them.
namespace platform::detail {

void injectPhysicalMemory(std::optional<std::int64_t> bytes);
void injectInsideSandboxContainer(std::optional<bool> inside);
void injectOperatingSystemVersion(std::optional<OperatingSystemVersion> version);

// What a test injected; nothing leaves the answer to the machine.
std::optional<std::int64_t> injectedPhysicalMemory();
std::optional<bool> injectedInsideSandboxContainer();
std::optional<OperatingSystemVersion> injectedOperatingSystemVersion();

using FilePanelStandIn = std::optional<std::string> (*)(const FilePanelOptions& options);
void injectFilePanel(FilePanelStandIn standIn);
FilePanelStandIn injectedFilePanel();

}  // namespace platform::detail
