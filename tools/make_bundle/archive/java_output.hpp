#pragma once

#include <filesystem>
#include <string>

namespace make_bundle {

// The first line of a program's output that tells why a Java program failed:
// an uncaught exception, the launcher's or the runtime's "Error: …" or
// "Error occurred during …" (with the exception on the next line), an
// exception printed alone, or the runtime's crash with the report it wrote.
// Empty when there is none.
std::string causeLine(const std::filesystem::path& output);

// The last line of a program's output that does not start with white space:
// the message of a Java exception rather than its last frame. Empty when
// there is none.
std::string lastMessageLine(const std::filesystem::path& output);

}  // namespace make_bundle
