#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace e2e {

// One JLI_Launch call as the stub runtime recorded it: name=value lines.
struct StubCall {
  std::vector<std::string> argv;
  std::map<std::string, std::string> fields;  // jargv[0], appclassv[0], pname, ...
};
std::vector<StubCall> readStubCalls(const std::filesystem::path& record);

}  // namespace e2e
