#include "package/system_names.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <system_error>
#include <vector>

#include "desktop/desktop_entry.hpp"
#include "files/program_path.hpp"
#include "model/tool_error.hpp"
#include "platform/exception.hpp"
#include "platform/process.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// The folders of programs a command's name would meet on PATH.
constexpr std::array<const char*, 5> kProgramFolders{"/usr/bin", "/bin", "/usr/sbin", "/sbin", "/usr/local/bin"};

// The answer of one of the system's package tools, its values each one
// argument and no shell between; nullopt when it is not installed or gives
// no answer.
std::optional<platform::ProcessOutput> ask(const std::string& program, const std::vector<std::string>& arguments) {
  const auto found = findOnPath(program);
  if (!found) return std::nullopt;
  try {
    return platform::runProcess(found->string(), arguments);
  } catch (const platform::Exception&) {
    return std::nullopt;
  }
}

// rpm keeps the system's packages in one of these; Debian's rpm, which
// has none of them, keeps a database of the user's own instead.
bool rpmHasSystemDatabase() {
  for (const char* folder : {"/var/lib/rpm", "/usr/lib/sysimage/rpm"}) {
    std::error_code error;
    if (fs::is_directory(folder, error) && !fs::is_empty(folder, error) && !error) return true;
  }
  return false;
}

// The same of rpm, where it has the system's database.
std::optional<platform::ProcessOutput> askRpm(const std::vector<std::string>& arguments) {
  if (!rpmHasSystemDatabase()) return std::nullopt;
  return ask("rpm", arguments);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> found;
  std::string line;
  for (const char c : text) {
    if (c != '\n') {
      line += c;
    } else if (!line.empty()) {
      found.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) found.push_back(line);
  return found;
}

// The files of the application's own earlier package: the one of the name
// installed that holds the application's desktop entry. Empty when there is
// none.
std::set<std::string> ownPackageFiles(const std::string& name, const std::string& entry) {
  for (const auto& listed : {ask("dpkg-query", {"--listfiles", name}), askRpm({"-ql", name})}) {
    if (!listed || listed->exitStatus != 0) continue;
    const auto files = lines(listed->standardOutput);
    if (std::find(files.begin(), files.end(), entry) != files.end()) return {files.begin(), files.end()};
  }
  return {};
}

// What the system has of a package of the name: "installed here (version
// V)" or "known to the package archive"; nullopt for none.
std::optional<std::string> knownPackage(const std::string& name) {
  const auto dpkg = ask("dpkg-query", {"--show", "--showformat=${db:Status-Status} ${Version}", name});
  if (dpkg && dpkg->exitStatus == 0 && !dpkg->standardOutput.starts_with("not-installed")) {
    const std::string& said = dpkg->standardOutput;
    return "installed here (version " + said.substr(said.find(' ') + 1) + ")";
  }
  const auto rpm = askRpm({"-q", "--queryformat", "%{VERSION}-%{RELEASE}", name});
  if (rpm && rpm->exitStatus == 0) return "installed here (version " + rpm->standardOutput + ")";
  // apt-cache reads a name it does not find as a pattern: only the
  // package's own record counts.
  const auto apt = ask("apt-cache", {"show", "--no-all-versions", name});
  if (apt && apt->exitStatus == 0) {
    const auto found = lines(apt->standardOutput);
    if (std::find(found.begin(), found.end(), "Package: " + name) != found.end()) return "known to the package archive";
  }
  return std::nullopt;
}

// What the system has under the command's name, in a few words; nullopt
// for nothing but files of the application's own package.
std::optional<std::string> commandHolder(const std::string& command, const std::string& name,
                                         const std::set<std::string>& own) {
  std::vector<std::string> paths;
  for (const char* folder : kProgramFolders) paths.push_back(std::string(folder) + "/" + command);
  for (const char* suffix : {".1.gz", ".1"}) paths.push_back("/usr/share/man/man1/" + command + suffix);
  for (const auto& path : paths) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) continue;
    // /bin is /usr/bin on a merged-/usr system: the package lists one of the
    // two.
    const fs::path real = fs::weakly_canonical(fs::path(path).parent_path(), error) / fs::path(path).filename();
    if (!own.contains(path) && !own.contains(real.string())) return path + " exists";
  }
  // An alternative such as java is a link in /usr/bin that no package owns.
  std::error_code error;
  if (fs::exists(fs::symlink_status("/etc/alternatives/" + command, error))) {
    return "/etc/alternatives/" + command + " exists";
  }
  const auto alternative = ask("update-alternatives", {"--query", command});
  if (alternative && alternative->exitStatus == 0) return "update-alternatives has a group " + command;
  // A package's path that is not there now, removed or diverted.
  // dpkg-query answers for the paths it finds, and fails for the others.
  std::vector<std::string> search{"--search"};
  search.insert(search.end(), paths.begin(), paths.end());
  const auto dpkg = ask("dpkg-query", search);
  for (const auto& line : dpkg ? lines(dpkg->standardOutput) : std::vector<std::string>{}) {
    const auto colon = line.find(": ");
    if (colon == std::string::npos) continue;
    if (line.starts_with("diversion by ")) return "dpkg has a " + line.substr(0, line.find(" from: "));
    // "PACKAGE[:ARCH][, PACKAGE...]: PATH"
    const std::string owners = line.substr(0, colon);
    for (std::size_t start = 0; start < owners.size();) {
      const std::size_t end = std::min(owners.find(", ", start), owners.size());
      const std::string owner = owners.substr(start, end - start);
      if (owner.substr(0, owner.find(':')) != name) return "the package " + owner + " has " + line.substr(colon + 2);
      start = end + 2;
    }
  }
  for (const auto& path : paths) {
    const auto rpm = askRpm({"-qf", "--queryformat", "%{NAME}\n", path});
    for (const auto& owner : rpm && rpm->exitStatus == 0 ? lines(rpm->standardOutput) : std::vector<std::string>{}) {
      if (owner != name) return "the package " + owner + " has " + path;
    }
  }
  return std::nullopt;
}

}  // namespace

void checkPackageTakesNothing(const BundleRequest& request, const PackagePlan& plan) {
  const PackageMetadata& metadata = plan.metadata;
  const std::string entry = "/usr/share/applications/" + *request.identifier + ".desktop";
  const std::set<std::string> own = ownPackageFiles(metadata.name, entry);
  if (own.empty()) {
    if (const auto known = knownPackage(metadata.name)) {
      if (!request.package.name) {
        throw InputError("the package name " + metadata.name + ", from the identifier " + *request.identifier +
                         ", is that of a package " + *known + "; choose another with --package-name");
      }
      if (known->starts_with("installed")) {
        throw InputError("--package-name " + metadata.name + " is that of another package " + *known +
                         ", which installing this one would replace; choose another name");
      }
      std::fprintf(stderr,
                   "make-bundle: warning: --package-name %s is that of a package %s: installed, either one would "
                   "replace the other\n",
                   metadata.name.c_str(), known->c_str());
    }
  }
  if (metadata.command && !request.package.replaceCommand) {
    if (const auto holder = commandHolder(*metadata.command, metadata.name, own)) {
      throw InputError("--command " + *metadata.command + " is a command the system has (" + *holder +
                       "); choose another, or --replace-command to replace it");
    }
  }
  std::vector<fs::path> targets{plan.bundle};
  for (const auto& file : plan.files) targets.push_back(file.target);
  for (const auto& target : targets) {
    std::error_code error;
    if (metadata.command && request.package.replaceCommand &&
        (target == "/usr/bin/" + *metadata.command || target.parent_path() == "/usr/share/man/man1")) {
      continue;
    }
    if (fs::exists(fs::symlink_status(target, error)) && !own.contains(target.string())) {
      throw InputError("the package would install " + target.string() +
                       ", which the system has already; a package replaces no file of another's");
    }
  }
}

std::optional<fs::path> systemDesktopEntry(const std::string& identifier) {
  const std::string id = identifier + ".desktop";
  for (const auto& folder : systemDataFolders()) {
    const fs::path applications = folder / "applications";
    std::error_code error;
    if (fs::exists(applications / id, error)) return applications / id;
    // An entry in a folder below has the ID of its path with '-' for '/'.
    for (auto entry = fs::recursive_directory_iterator(applications, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
      std::string relative = entry->path().lexically_relative(applications).string();
      std::replace(relative.begin(), relative.end(), '/', '-');
      if (relative == id && !entry->is_directory(error)) return entry->path();
    }
  }
  return std::nullopt;
}

}  // namespace make_bundle
