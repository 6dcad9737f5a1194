#include "archive/startup_archive.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <system_error>

#include "archive/java_output.hpp"
#include "archive/training_watch.hpp"
#include "bundle_layout.hpp"
#include "java/class_loading.hpp"
#include "model/tool_error.hpp"
#include "platform/exception.hpp"
#include "platform/file_fingerprint.hpp"
#include "platform/process.hpp"
#include "runtime/installed_runtime.hpp"
#include "startup_archive_record.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// The bundle's options that would contradict the archive's own.
constexpr std::array<std::string_view, 7> kSharingOptions = {"-Xshare:",
                                                             "-XX:SharedArchiveFile",
                                                             "-XX:SharedClassListFile",
                                                             "-XX:DumpLoadedClassList",
                                                             "-XX:-UseSharedSpaces",
                                                             "-XX:ArchiveClassesAtExit",
                                                             "-XX:AOT"};

// Printing the flags and making the archive end by themselves; a large
// application's archive takes a while.
constexpr std::chrono::seconds kStepTime = std::chrono::minutes(10);
// How long a run ended with SIGTERM may take to exit: a JVM writes its
// archive on the way out.
constexpr std::chrono::seconds kExitGrace{60};

constexpr const char* kToolOptions = "JAVA_TOOL_OPTIONS";

struct ArchiveKind {
  const char* fileName;
  const char* recordOption;  // and the record file: what the training run loads
  const char* createFrom;    // and the record file, then
  const char* createInto;    // and the archive: makes the archive and exits
};

// Runtimes before Java 24: a static archive of the classes the training run
// loaded. Not the dynamic archive they can write at exit: Java 17 maps a
// truncated dynamic archive without checking its size and dies of SIGBUS,
// where it passes over a truncated static one.
constexpr ArchiveKind kClassDataArchive{
    "app.jsa", "-XX:DumpLoadedClassList=", "-Xshare:dump -XX:SharedClassListFile=", " -XX:SharedArchiveFile="};
// Java 24 and later: the AOT cache, in the two steps that Java 24 has.
constexpr ArchiveKind kAotCache{"app.aot", "-XX:AOTMode=record -XX:AOTConfiguration=",
                                "-XX:AOTMode=create -XX:AOTConfiguration=", " -XX:AOTCache="};

// JAVA_TOOL_OPTIONS splits at spaces and takes quoted parts of a word
// whole: single quotes around all but single quotes, which go in double ones.
std::string toolOptionWord(const std::string& text) {
  std::string word;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t quote = text.find('\'', start);
    if (quote != start) word += "'" + text.substr(start, quote - start) + "'";
    if (quote == std::string::npos) break;
    word += "\"'\"";
    start = quote + 1;
  }
  return word;
}

std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string withOutput(std::string message, const fs::path& output) {
  std::string line = causeLine(output);
  if (line.empty()) line = lastMessageLine(output);
  return line.empty() ? message : message + ": " + line;
}

// The steps that make the archive run without a display: a launch error
// would otherwise wait in an alert for someone to close it.
platform::RunSettings stepSettings(const std::string& options, const fs::path& output) {
  return {.environment = {{kToolOptions, options}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}},
          .output = output,
          .time = kStepTime,
          .grace = kExitGrace};
}

platform::RunResult runBundle(const fs::path& launcher, const std::vector<std::string>& arguments,
                              const platform::RunSettings& settings) {
  try {
    return platform::runProgram(launcher.string(), arguments, settings);
  } catch (const platform::Exception& e) {
    if (e.name() == platform::kProcessStartFailure)
      throw InputError("cannot run " + launcher.string() + ": " + e.reason());
    throw InputError(launcher.string() + " was lost: " + e.reason());
  }
}

// Asked of the runtime the launcher picks, which prints its flags and exits
// before the application starts.
const ArchiveKind& archiveKind(const fs::path& launcher, const fs::path& work) {
  const fs::path output = work / "flags.txt";
  const auto run = runBundle(launcher, {}, stepSettings("-XX:+PrintFlagsInitial", output));
  if (run.exitStatus != 0) throw InputError(withOutput("the bundle does not start", output));
  const std::string flags = fileText(output);
  if (flags.find(" AOTConfiguration ") != std::string::npos) return kAotCache;
  if (flags.find(" DumpLoadedClassList ") != std::string::npos) return kClassDataArchive;
  throw InputError("the bundle's runtime cannot make a class-data archive");
}

struct Training {
  ClassLoading::Clock::time_point started;
  platform::RunResult run;
  TrainingWatch watch;
};

// The application's output goes to output, its log of loaded classes to
// classLog, watched with its windows to end the run once the application
// settles.
Training train(const fs::path& launcher, const std::string& options, const TrainingPlan& plan,
               const std::map<std::string, std::optional<std::string>>& environment, const fs::path& output,
               const fs::path& classLog) {
  Training training{.started = ClassLoading::Clock::now(),
                    .run = {},
                    .watch = TrainingWatch(classLog, documentNames(plan.arguments))};
  auto changes = environment;
  changes[kToolOptions] = options + toolOptionWord(classLoadingOption(classLog));
  training.run = runBundle(
      launcher, plan.arguments,
      {.environment = changes, .output = output, .time = plan.time, .grace = kExitGrace, .done = [&training](int pid) {
         return training.watch.settled(pid, ClassLoading::Clock::now());
       }});
  // What it loaded since it was last asked, up to its end.
  if (training.run.end == platform::RunEnd::exited) training.watch.loading().read(ClassLoading::Clock::now());
  return training;
}

std::string javaNamed(const jvm_catalog::Home& home) {
  return "Java " + home.javaVersion + " (" + home.path.string() + ")";
}

// A training run that failed on the newest runtime the bundle allows, tried
// again on the oldest, which the launcher finds when it is the only runtime
// its java_home sees: what to add to the failure when it runs there.
std::string olderRuntimeNote(const fs::path& launcher, const TrainingPlan& plan, const fs::path& work) {
  if (!plan.oldest || !plan.runtime) return "";
  const Training older = train(launcher, "", plan, {{"JAVA_HOME_SCAN_DIRS", plan.oldest->path.string()}},
                               work / "older.txt", work / "older-classes.txt");
  if (older.run.end == platform::RunEnd::exited && older.run.exitStatus != 0) return "";
  const std::string oldest = std::to_string(majorVersion(*plan.oldest));
  return "; that was on " + javaNamed(*plan.runtime) + ", the newest runtime the bundle allows here, and on " +
         javaNamed(*plan.oldest) + ", the oldest, the application runs: --jvm-max-version " + oldest +
         " keeps the bundle on Java " + oldest + " (or name the newest Java it runs on)";
}

std::string seconds(std::chrono::steady_clock::duration duration) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.1f s", std::chrono::duration<double>(duration).count());
  return text.data();
}

// Moves the run's output beside the bundle, and says where it is.
std::string keepOutput(const fs::path& output, const fs::path& bundle) {
  std::error_code error;
  fs::rename(output, trainingLogPath(bundle), error);
  if (error) return "its output could not be kept as " + trainingLogPath(bundle).string() + ": " + error.message();
  return "its output is in " + trainingLogPath(bundle).string();
}

// Whether the training run trained enough of the application's start to
// keep: not when the application ended by itself before it showed a window.
// Warns when the run ended before the application settled or the
// application printed an error, and throws InputError, naming the cause and
// then olderRuntime, when it ended with an error status. The output then
// stays.
bool judgeTraining(const Training& training, std::chrono::seconds time, const fs::path& output, const fs::path& bundle,
                   const std::string& olderRuntime) {
  const ClassLoading& loading = training.watch.loading();
  const std::string cause = causeLine(output);
  const std::string because = cause.empty() ? "" : ": " + cause;
  const std::string classes = std::to_string(loading.classes()) + " classes";
  std::vector<std::string> warnings;
  bool keep = true;
  if (training.run.end == platform::RunEnd::exited) {
    if (training.run.exitStatus != 0) {
      throw InputError("the training run ended with exit status " + std::to_string(training.run.exitStatus) + because +
                       olderRuntime + "; " + keepOutput(output, bundle));
    }
    const std::string ended =
        "the application ended by itself " + seconds(training.run.ran) + " into the training run, having loaded ";
    keep = loading.windowShown();
    warnings.push_back(
        keep ? ended + classes + ", before it settled: the start-up archive holds those"
             : "the bundle has no start-up archive: " + ended + classes + " and shown no window" + because +
                   ". An application that hands over to an instance of it already running ends so: quit that one, "
                   "or keep the application open with --archive-argument, and make the bundle again");
  } else if (training.run.end == platform::RunEnd::outOfTime) {
    const std::string state = loading.toolkitStarted() && !loading.windowShown() ? "it had shown no window yet"
                              : loading.lastClass()
                                  ? "its last new class came " +
                                        seconds(training.started + training.run.ran - *loading.lastClass()) + " before"
                                  : "it had loaded no class";
    warnings.push_back("the application had not settled when --archive-time ran out after " +
                       std::to_string(time.count()) + " s (" + state + "): the start-up archive holds the " + classes +
                       " loaded by then, and a longer --archive-time trains more of its start");
  }
  if (keep && !cause.empty()) {
    warnings.push_back(
        "the application printed an error during the training run, so the start-up archive may hold what the error "
        "brought about rather than its usual start: " +
        cause);
  }
  if (warnings.empty()) {
    // A log of an earlier run would tell of a run that is no more.
    std::error_code ignored;
    fs::remove(trainingLogPath(bundle), ignored);
    return keep;
  }
  const std::string where = keepOutput(output, bundle);
  for (const auto& warning : warnings)
    std::fprintf(stderr, "make-bundle: warning: %s; %s\n", warning.c_str(), where.c_str());
  return keep;
}

fs::path createArchive(const fs::path& launcher, const ArchiveKind& kind, const fs::path& record,
                       const fs::path& work) {
  const fs::path output = work / "archive.txt";
  const fs::path archive = work / kind.fileName;
  const std::string options =
      kind.createFrom + toolOptionWord(record.string()) + kind.createInto + toolOptionWord(archive.string());
  const auto run = runBundle(launcher, {}, stepSettings(options, output));
  if (run.exitStatus != 0 || !fs::is_regular_file(archive)) {
    throw InputError(withOutput("the runtime made no class-data archive", output));
  }
  return archive;
}

// The bundle's jars, by their paths in it, sorted: an application's folder
// keeps its jars at any depth.
std::vector<std::string> bundleJars(const fs::path& bundle) {
  std::vector<std::string> jars;
  std::error_code error;
  const fs::path javaFolder = bundle / bundle_layout::kJavaFolder;
  for (fs::recursive_directory_iterator entry(javaFolder, error); !error && entry != fs::recursive_directory_iterator();
       entry.increment(error)) {
    if (entry->path().extension() == ".jar" && entry->is_regular_file()) {
      jars.push_back(std::string(bundle_layout::kJavaFolder) + "/" +
                     entry->path().lexically_relative(javaFolder).string());
    }
  }
  if (error) throw InputError("cannot list the bundle's jars: " + error.message());
  std::sort(jars.begin(), jars.end());
  return jars;
}

// Packages keep modification times in whole seconds, and both the runtime
// and the launcher's record compare a jar's time with the one it had when the
// archive was made: with the fraction gone now, a packaged bundle keeps its
// archive once installed.
void wholeSecondTimes(const fs::path& bundle) {
  for (const auto& jar : bundleJars(bundle)) {
    std::error_code error;
    const auto modified = fs::last_write_time(bundle / jar, error);
    if (!error) fs::last_write_time(bundle / jar, std::chrono::floor<std::chrono::seconds>(modified), error);
    if (error) throw InputError("cannot set the time of " + (bundle / jar).string() + ": " + error.message());
  }
}

// The archive's size and digest, and the stamp of every jar in the bundle:
// the launcher reads the archive only while all of them are as they were.
StringPairs archiveRecord(const fs::path& bundle, const fs::path& archive, const std::string& inBundle) {
  const auto digest = platform::regularFileDigest(archive.string());
  if (!digest) throw InputError("cannot read the archive the runtime made");
  StringPairs record{{startup_archive::kFileEntry, inBundle},
                     {startup_archive::kSizeEntry, std::to_string(digest->size)},
                     {startup_archive::kDigestEntry, startup_archive::digestText(digest->digest)}};
  for (const auto& jar : bundleJars(bundle)) {
    const auto stamp = platform::regularFileStamp((bundle / jar).string());
    if (!stamp) throw InputError("cannot read " + (bundle / jar).string());
    record.emplace_back(std::string(startup_archive::kJarPrefix) + jar, startup_archive::stampText(*stamp));
  }
  return record;
}

}  // namespace

void checkArchiveRequest(const BundleRequest& request) {
  if (!request.archive) {
    if (!request.archiveArguments.empty() || request.archiveTime) {
      throw UsageError("--archive-argument and --archive-time need --archive");
    }
    return;
  }
  std::vector<std::string> options = request.jvmOptions;
  for (const auto& entry : request.defaultOptions) options.push_back(entry.second);
  for (const auto& option : options) {
    for (const auto prefix : kSharingOptions) {
      if (option.starts_with(prefix)) {
        throw UsageError("--archive makes its own class-data options: leave out " + option);
      }
    }
  }
}

TrainingOutcome makeStartupArchive(const fs::path& bundle, const std::string& executable, const TrainingPlan& plan,
                                   const fs::path& work, const Progress& progress) {
  const fs::path launcher = bundle / "Contents/MacOS" / executable;
  std::optional<Progress::Step> step;
  step.emplace(progress, "asking the runtime which archive it makes");
  const ArchiveKind& kind = archiveKind(launcher, work);
  step.reset();

  wholeSecondTimes(bundle);
  const fs::path record = work / "training.record";
  const fs::path output = work / "training.txt";
  step.emplace(progress, "training the start-up archive" +
                             (plan.runtime ? " on Java " + plan.runtime->javaVersion : "") +
                             " until the application settles");
  const Training training = train(launcher, kind.recordOption + toolOptionWord(record.string()) + " ", plan, {}, output,
                                  work / "classes.txt");
  step.reset();
  std::string olderRuntime;
  if (training.run.end == platform::RunEnd::exited && training.run.exitStatus != 0) {
    step.emplace(progress, "trying the application on the oldest installed runtime the bundle allows");
    olderRuntime = olderRuntimeNote(launcher, plan, work);
    step.reset();
  }
  TrainingOutcome outcome{.archive = std::nullopt, .windowClass = training.watch.windowClass()};
  if (!judgeTraining(training, plan.time, output, bundle, olderRuntime)) return outcome;
  std::error_code error;
  if (fs::file_size(record, error) == 0 || error) {
    throw InputError(
        withOutput("the training run recorded no classes", fs::exists(output) ? output : trainingLogPath(bundle)));
  }

  step.emplace(progress, "making the archive");
  const fs::path archive = createArchive(launcher, kind, record, work);
  step.reset();

  const std::string inBundle = std::string("Contents/Resources/") + kind.fileName;
  StringPairs made = archiveRecord(bundle, archive, inBundle);
  fs::rename(archive, bundle / inBundle, error);
  if (error) throw InputError("cannot move the archive into " + bundle.string() + ": " + error.message());
  // SharedArchiveFile reads the AOT cache too and, unlike AOTCache, is known
  // to every runtime and goes with -Xshare: should the launcher pick a runtime
  // of the other kind later, that one passes over the file as it does over any
  // archive it cannot use. Runtimes say so on standard output unless told not to.
  outcome.archive = StartupArchive{.jvmOptions = {startup_archive::fileOption(inBundle), startup_archive::kQuietOption},
                                   .record = std::move(made)};
  return outcome;
}

fs::path trainingLogPath(const fs::path& bundle) {
  return bundle.parent_path() / (bundle.filename().string() + ".training.log");
}

std::optional<fs::path> placeBoundArchive(const fs::path& bundle) {
  const fs::path archive = fs::path(bundle_layout::kResourcesFolder) / kClassDataArchive.fileName;
  std::error_code error;
  if (!fs::exists(bundle / archive, error)) return std::nullopt;
  return archive;
}

}  // namespace make_bundle
