/*
 * Asks dpkg or rpm which packages own the given paths and returns the owners' names without
 * repeats, in the order first found. Paths are asked about one at a time; an answer is split into
 * lines, filtered through isOwnerName and gathered by addOwner. A path that gets no usable answer
 * costs a warning on standard error, and the remaining paths are still asked about.
 */
#include "package/package_owners.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>

#include "files/program_path.hpp"
#include "platform/exception.hpp"
#include "platform/process.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

constexpr platform::ProcessLimits kQueryLimits{.total = std::chrono::minutes(2)};

// A name both formats take as a dependency's, as the tool writes it into
// Debian's control file and rpm's build recipe: nothing else is.
bool isOwnerName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.' || c == '_';
  });
}

void warnUnowned(const fs::path& path, const std::string& why) {
  std::fprintf(stderr,
               "make-bundle: warning: the package does not depend on what provides %s, which the bundle needs: %s\n",
               path.c_str(), why.c_str());
}

// A platform::Exception from the run becomes nullopt, which both callers treat like a failed
// answer, so it leads to a warning and the loop over the paths goes on.
std::optional<platform::ProcessOutput> query(const fs::path& program, const std::vector<std::string>& arguments) {
  try {
    return platform::runProcess(program.string(), arguments, kQueryLimits, platform::OutputDecoding::lossy);
  } catch (const platform::Exception&) {
    return std::nullopt;
  }
}

void addOwner(std::string name, std::vector<std::string>& owners) {
  if (std::find(owners.begin(), owners.end(), name) == owners.end()) owners.push_back(std::move(name));
}

// dpkg's answer, one line a path: "pkg-a, pkg-b:amd64: /path"; a diversion's
// line says so first.
std::vector<std::string> dpkgAnswer(std::string_view output) {
  std::vector<std::string> owners;
  while (!output.empty()) {
    std::string_view line = output.substr(0, output.find('\n'));
    // The whole line is consumed here, before the cuts below shorten it; min covers a last line
    // without a line break.
    output.remove_prefix(std::min(output.size(), line.size() + 1));
    if (line.starts_with("diversion ")) continue;
    // The cut is at a colon and a space, so an architecture's colon survives it: "pkg-a,
    // pkg-b:amd64: /path" leaves "pkg-a, pkg-b:amd64", which the loop turns into pkg-a and pkg-b.
    line = line.substr(0, line.find(": "));
    while (!line.empty()) {
      std::string_view name = line.substr(0, line.find(", "));
      line.remove_prefix(std::min(line.size(), name.size() + 2));
      name = name.substr(0, name.find(':'));
      if (isOwnerName(name)) addOwner(std::string(name), owners);
    }
  }
  return owners;
}

}  // namespace

std::vector<std::string> debianOwners(const std::vector<fs::path>& paths) {
  std::vector<std::string> owners;
  // With no paths the answer is empty before dpkg-query is even looked up, so the tool is needed
  // only when there is something to ask.
  if (paths.empty()) return owners;
  const fs::path dpkgQuery = requireOnPath("dpkg-query", "dpkg");
  for (const auto& path : paths) {
    // dpkg reads a pattern of the shell's wildcards where a path has them.
    if (path.string().find_first_of("*?[\\\n") != std::string::npos) {
      warnUnowned(path, "dpkg cannot be asked about a path holding '*', '?', '[', '\\' or a line break");
      continue;
    }
    // The path as named, then what it leads to: a machine whose /lib is
    // /usr/lib knows only one of them.
    std::vector<std::string> found;
    std::error_code error;
    // canonical returns an empty path when it fails, which is skipped, and the second form is not
    // asked about once the first has found an owner.
    for (const auto& asked : {path, fs::canonical(path, error)}) {
      if (asked.empty() || !found.empty()) continue;
      const auto answer = query(dpkgQuery, {"--search", asked.string()});
      if (answer && answer->exitStatus == 0) found = dpkgAnswer(answer->standardOutput);
    }
    if (found.empty()) warnUnowned(path, "no package of dpkg's owns it");
    for (auto& owner : found) addOwner(std::move(owner), owners);
  }
  return owners;
}

std::vector<std::string> rpmOwners(const std::vector<fs::path>& paths) {
  std::vector<std::string> owners;
  if (paths.empty()) return owners;
  const auto rpm = findOnPath("rpm");
  for (const auto& path : paths) {
    // The doubled backslash hands rpm the two characters \n, which it expands itself to put each
    // name on its own line. Where rpm is not found, each path gets the warning below.
    const auto answer =
        rpm ? query(*rpm, {"--query", "--file", "--queryformat", "%{NAME}\\n", path.string()}) : std::nullopt;
    if (!answer || answer->exitStatus != 0) {
      warnUnowned(path, "this machine's RPM database knows no package that owns it");
      continue;
    }
    std::string_view output = answer->standardOutput;
    while (!output.empty()) {
      const std::string_view name = output.substr(0, output.find('\n'));
      output.remove_prefix(std::min(output.size(), name.size() + 1));
      if (isOwnerName(name)) addOwner(std::string(name), owners);
    }
  }
  return owners;
}

}  // namespace make_bundle
