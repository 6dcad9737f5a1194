#include "log.hpp"

#include <cstdio>

#include "platform/paths.hpp"

bool isVerbose = false;

void NSPrint(std::string_view format, const std::vector<platform::FormatValue>& values) {
  const std::string message = platform::formatWithValues(format, values);
  std::fprintf(stdout, "%s\n", message.c_str());
  // The Java runtime may end the process with System.exit at any time;
  // nothing logged before that may be lost.
  std::fflush(stdout);
}

std::string convertRelativeFilePath(const std::string& path) { return platform::standardizePath(path); }
