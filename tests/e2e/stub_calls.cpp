/*
 * Parses the stub runtime's text record: a bare "call" line opens an entry and the name=value
 * lines after it fill that entry, argv items in file order and the rest by name.
 */
#include "stub_calls.hpp"

#include <sstream>

#include "probe_output.hpp"
#include "support/files.hpp"

namespace e2e {

std::vector<StubCall> readStubCalls(const std::filesystem::path& record) {
  std::vector<StubCall> calls;
  std::istringstream lines(test_support::readFile(record));
  for (std::string line; std::getline(lines, line);) {
    if (line == "call") {
      calls.emplace_back();
      continue;
    }
    if (calls.empty()) continue;
    // The first equals sign splits the line, so argv[1]=-Dkeep=1 keeps -Dkeep=1 whole.
    const auto eq = line.find('=');
    const std::string name = line.substr(0, eq);
    const std::string value = unescaped(line.substr(eq + 1));
    if (name.starts_with("argv[")) {
      calls.back().argv.push_back(value);
    } else {
      calls.back().fields[name] = value;
    }
  }
  return calls;
}

}  // namespace e2e
