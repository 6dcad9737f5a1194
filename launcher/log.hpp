#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/format.hpp"

extern bool isVerbose;

// Writes the formatted message and a newline to standard output.
void NSPrint(std::string_view format, const std::vector<platform::FormatValue>& values);

// The launcher's diagnostic line: written only in verbose mode.
template <typename... Args>
void Log(std::string_view format, const Args&... args) {
  if (isVerbose) {
    NSPrint(format, {platform::detail::toFormatValue(args)...});
  }
}

// The standardized form of a path, for log lines only.
std::string convertRelativeFilePath(const std::string& path);
