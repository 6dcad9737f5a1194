#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/progress.hpp"
#include "jvm_catalog.hpp"
#include "model/info_plist.hpp"
#include "model/request.hpp"

namespace make_bundle {

// The longest a training run lasts: it ends sooner once the application has
// settled.
inline constexpr std::chrono::seconds kDefaultTrainingTime{60};

// Throws UsageError when the request asks for a training run without an
// archive, or when the bundle's own options would keep the runtime from
// making or reading one.
void checkArchiveRequest(const BundleRequest& request);

// How the training run goes.
struct TrainingPlan {
  std::vector<std::string> arguments;
  std::chrono::seconds time;
  // The installed runtime the bundle starts on here, and the oldest one it
  // allows when that is of an older major version; none for a runtime of
  // its own.
  std::optional<jvm_catalog::Home> runtime;
  std::optional<jvm_catalog::Home> oldest;
};

// What the bundle's Info.plist gets for its archive.
struct StartupArchive {
  std::vector<std::string> jvmOptions;  // read the archive
  StringPairs record;                   // what the launcher checks the archive against
};

// What the training run made and saw.
struct TrainingOutcome {
  std::optional<StartupArchive> archive;
  std::optional<std::string> windowClass;  // of its first window that has one
};

// The steps of making the archive, each of which may take a while: asking
// the runtime which archive it makes, the training run (up to its time, and
// the runtime's record written as it exits), and making the archive.
// Trains the class-data archive of the bundle in its final place, through its
// own launcher, so that runtime, class path and jar times are the ones every
// later launch has; a class-data archive is bound to all three. The training
// run lasts until the application has settled (TrainingWatch), and the
// plan's time at most. The run's
// files go to work, an absolute folder beside the bundle that the caller
// removes; the archive goes to Contents/Resources. Returns the JVM options
// that read it and the record of the archive and of the jars it was made
// from, with the class of the window the application showed; no archive,
// after a warning on standard error, when the application ended by itself
// without showing a window, which trains too little of its start to keep. Warns too when the run did not settle in time
// or the application printed an error. A run that calls for a warning or fails leaves its output beside the bundle, in
// trainingLogPath(bundle); a clean one removes that file. Throws InputError when the bundle does not start, the
// training run fails or the runtime makes no archive; when the run fails on the installed runtime and a run on the
// plan's oldest one does not, the error says so and names --jvm-max-version.
TrainingOutcome makeStartupArchive(const std::filesystem::path& bundle, const std::string& executable,
                                   const TrainingPlan& plan, const std::filesystem::path& work,
                                   const Progress& progress);

// Where the output of a training run that failed or called for a warning
// stays: NAME.app.training.log beside the bundle, as it must outlive both the
// work folder and, when the run fails, the bundle.
std::filesystem::path trainingLogPath(const std::filesystem::path& bundle);

// The bundle's archive, as a path in the bundle, when it serves the bundle
// only where it was made: runtimes before Java 24 check their archive's class
// path by the jars' absolute paths, where the AOT cache of later ones moves
// with the bundle.
std::optional<std::filesystem::path> placeBoundArchive(const std::filesystem::path& bundle);

}  // namespace make_bundle
