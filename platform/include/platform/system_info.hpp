#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The real user's home folder as the password database stores it, looked up
// with a buffer of the size the system suggests; nothing when the system
// suggests no size or the lookup fails.
std::optional<std::string> passwordDatabaseHome();

// True when the application runs inside a sandbox: a container in the user's
// Library folder, or the system's own application sandboxes.
bool insideSandboxContainer();

// The machine's physical memory in bytes, lowered to the memory limit the
// system sets for this process when that is lower; 0 when it cannot be read.
std::int64_t physicalMemory();

// True when the process's standard output is a terminal, which can take a
// line rewritten in place.
bool standardOutputIsTerminal();

}  // namespace platform
