// Prints the home of the highest installed JVM, optionally one matching a
// version spec, with the flags and messages of macOS's /usr/libexec/java_home;
// a spec may also be a range, for applications that name their newest Java.

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jvm_catalog.hpp"

namespace {

constexpr const char* kUsage =
    "usage: java_home [-V | --verbose] [-v | --version SPEC] [-h | --help]\n"
    "SPEC: 17 or 17* (any 17.x), 17+ (17 or later), 17..21 (17 up to any 21.x)\n";
// Also the result for a spec that does not parse; the usage code is for faulty arguments only.
constexpr int kExitNoMatch = 1;
constexpr int kExitUsage = 2;

struct Options {
  std::optional<std::string> spec;
  bool verbose = false;
  bool help = false;
};

// Nothing on an unknown option, a stray argument or a missing SPEC.
std::optional<Options> parseArguments(const std::vector<std::string_view>& arguments) {
  Options options;
  for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
    if (*argument == "-V" || *argument == "--verbose") {
      options.verbose = true;
    } else if (*argument == "-h" || *argument == "--help") {
      // Parsing goes on, so an unknown option after -h is still a usage error.
      options.help = true;
    } else if ((*argument == "-v" || *argument == "--version") && std::next(argument) != arguments.end()) {
      // Takes the next argument as it stands, even one starting with a dash: "-v -V" asks for the
      // spec "-V". When the option is repeated, the last SPEC counts.
      options.spec = std::string(*++argument);
    } else {
      return std::nullopt;
    }
  }
  return options;
}

std::string orDefault(const std::string& value, const char* fallback) { return value.empty() ? fallback : value; }

// Writes to stderr, so that stdout carries nothing but the chosen path for scripts that capture
// it.
void printList(const std::vector<jvm_catalog::Home>& homes) {
  std::fprintf(stderr, "Matching Java Virtual Machines (%zu):\n", homes.size());
  for (const auto& home : homes) {
    const std::string implementor = orDefault(home.implementor, "Unknown");
    std::fprintf(stderr, "    %s (%s) \"%s\" - \"%s %s\" %s\n", home.javaVersion.c_str(),
                 orDefault(home.osArch, "x86_64").c_str(), implementor.c_str(), implementor.c_str(),
                 home.javaVersion.c_str(), home.path.c_str());
  }
  std::fputs("\n", stderr);
}

std::vector<jvm_catalog::Home> selectHomes(std::vector<jvm_catalog::Home> homes,
                                           const std::optional<std::string>& specText) {
  if (!specText) return homes;
  const auto spec = jvm_catalog::parseSpec(*specText);
  // A spec that cannot be parsed selects no home, so it ends in the same message and exit code as
  // one that nothing matches.
  return spec ? jvm_catalog::matchingHomes(homes, *spec) : std::vector<jvm_catalog::Home>{};
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parseArguments(std::vector<std::string_view>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (!options) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  if (options->help) {
    std::fputs(kUsage, stdout);
    return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
  }

  const auto homes = selectHomes(jvm_catalog::findHomes(jvm_catalog::environmentScanFolders()), options->spec);
  if (options->verbose) printList(homes);
  if (homes.empty()) {
    if (options->spec) {
      std::fprintf(stderr, "Unable to find any JVMs matching version \"%s\".\n", options->spec->c_str());
    } else {
      std::fputs("Unable to find any JVMs.\n", stderr);
    }
    return kExitNoMatch;
  }
  std::printf("%s/\n", homes.front().path.c_str());
  return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
