// make-bundle: assembles an application bundle from an application's jars.

#include <cstdio>
#include <exception>

#include "bundle/assemble.hpp"
#include "bundle/bundle_parts.hpp"
#include "cli/command_line.hpp"
#include "files/interruption.hpp"
#include "model/tool_error.hpp"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
  using namespace make_bundle;
  try {
    const CommandLine line = parseCommandLine(argc, argv);
    if (line.action == Action::help) {
      std::fputs(usage().c_str(), stdout);
      return 0;
    }
    if (line.action == Action::version) {
      std::puts("make-bundle " MAKE_BUNDLE_VERSION);
      return 0;
    }
    assemble(plan(line.request, findBundleParts()));
    return 0;
  } catch (const Interrupted& e) {
    // What the run had written is gone; the signal ends the tool as usual.
    return platform::endBySignal(e.signal());
  } catch (const UsageError& e) {
    std::fprintf(stderr, "make-bundle: %s\nTry 'make-bundle --help' for more information.\n", e.what());
    return kExitUsage;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-bundle: %s\n", e.what());
    return kExitFailure;
  }
}
