#include "support/process.hpp"

#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/environment.hpp"
#include "platform/exception.hpp"
#include "support/files.hpp"
#include "support/flavour.hpp"
#include "support/gnustep_home.hpp"

namespace test_support {

namespace fs = std::filesystem;

namespace {

using platform::environmentVariables;

std::map<std::string, std::optional<std::string>> environmentFor(const RunOptions& options) {
  std::map<std::string, std::string> env;
  if (options.wholeEnvironment) {
    for (const auto& [name, value] : environmentVariables()) env.emplace(name, value);
  } else {
    // The sanitizers' settings reach instrumented programs; GNUstep's
    // configuration and temporary folder (TEMP) the programs on it.
    for (const char* name :
         {"PATH", "HOME", "TMPDIR", "TEMP", "GNUSTEP_CONFIG_FILE", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name)) env[name] = value;
    }
    if (!env.contains("PATH")) env["PATH"] = "/usr/local/bin:/usr/bin:/bin";
    // The same locale whatever the caller's: a JVM decodes its arguments and
    // file names by it, and the launcher picks its texts by it.
    env["LANG"] = "C.UTF-8";
  }
  for (const auto& [name, value] : options.env) {
    if (value) {
      env[name] = *value;
    } else {
      env.erase(name);
    }
  }
  // GNUstep keeps the user's files below the password database's home folder,
  // whatever HOME says: a program given a home of its own keeps them there.
  const auto home = options.env.find("HOME");
  if (test_support::isFlavour("gnustep") && home != options.env.end() && home->second && !home->second->empty() &&
      !env.contains("GNUSTEP_CONFIG_FILE")) {
    env["GNUSTEP_CONFIG_FILE"] = writeGnustepConfiguration(*home->second).string();
  }
  // The runner changes the caller's environment: what is not wanted goes.
  std::map<std::string, std::optional<std::string>> changes(env.begin(), env.end());
  for (const auto& [name, value] : environmentVariables()) changes.try_emplace(name, std::nullopt);
  return changes;
}

platform::RunSettings settingsFor(const RunOptions& options) {
  platform::RunSettings settings{.environment = environmentFor(options),
                                 .closedStreams = options.closedStreams,
                                 .keptDescriptors = options.passedDescriptors,
                                 .workingFolder = options.workingDirectory,
                                 .limits = options.limits,
                                 .blockedSignals = options.blockedSignals,
                                 .ignoredSignals = options.ignoredSignals,
                                 .ownProcessGroup = options.ownProcessGroup,
                                 .endsWithCaller = options.endsWithCaller,
                                 .started = options.started};
  // The user's own group: nobody's is nogroup, of the same number.
  if (options.asUser) settings.account = platform::Account{.user = *options.asUser, .group = *options.asUser};
  return settings;
}

}  // namespace

RunResult run(const fs::path& program, const RunOptions& options) {
  platform::RunSettings settings = settingsFor(options);
  settings.streams = platform::Streams::captured;
  settings.time = std::chrono::seconds(options.timeoutSeconds);
  // A program still running then is hung: it is killed at once.
  settings.grace = std::chrono::milliseconds(0);
  settings.capturedBytes = std::numeric_limits<std::size_t>::max();
  RunResult result;
  try {
    platform::RunResult ran = platform::runProgram(program.string(), options.arguments, settings);
    result.out = std::move(ran.standardOutput);
    result.err = std::move(ran.standardError);
    result.status = ran.exitStatus;
    if (ran.end == platform::RunEnd::outOfTime) result.err += "\n[killed after timeout]";
  } catch (const platform::Exception& e) {
    if (e.name() != platform::kProcessStartFailure) throw std::runtime_error(program.string() + ": " + e.reason());
    result.err = "cannot start " + program.string() + ": " + e.reason();
    result.status = 127;
  }
  return result;
}

Process::Process(const fs::path& program, const RunOptions& options, const fs::path& log) : log_(log) {
  platform::RunSettings settings = settingsFor(options);
  settings.output = log;
  try {
    program_ = std::make_unique<platform::StartedProgram>(
        platform::startProgram(program.string(), options.arguments, settings));
  } catch (const platform::Exception& e) {
    throw std::runtime_error("cannot start " + program.string() + ": " + e.reason());
  }
}

Process::~Process() = default;

void Process::signal(int signal) const { program_->signal(signal); }

int Process::wait(std::chrono::milliseconds limit) { return program_->wait(limit).value_or(-1); }

// Can be called while the program runs; it then gives what has been written so far.
std::string Process::output() const { return readFile(log_); }

std::optional<fs::path> findOnPath(const std::string& name) {
  if (auto found = platform::programOnPath(name)) return fs::path(*found);
  return std::nullopt;
}

}  // namespace test_support
