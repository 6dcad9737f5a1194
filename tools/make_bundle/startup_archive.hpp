#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "info_plist.hpp"

namespace make_bundle {

inline constexpr std::chrono::seconds kDefaultTrainingTime{10};

// Throws UsageError when the request asks for a training run without an
// archive, or when the bundle's own options would keep the runtime from
// making or reading one.
void checkArchiveRequest(const BundleRequest& request);

// What the bundle's Info.plist gets for its archive.
struct StartupArchive {
  std::vector<std::string> jvmOptions;  // read the archive
  StringPairs record;                   // what the launcher checks the archive against
};

// Trains the class-data archive of the bundle in its final place, through its
// own launcher, so that runtime, class path and jar times are the ones every
// later launch has; a class-data archive is bound to all three. The run's
// files go to work, an absolute folder beside the bundle that the caller
// removes; the archive goes to Contents/Resources. Returns the JVM options
// that read it and the record of the archive and of the jars it was made
// from. Throws InputError when the bundle does not start, the
// training run fails or the runtime makes no archive.
StartupArchive makeStartupArchive(const std::filesystem::path& bundle, const std::string& executable,
                                  const std::vector<std::string>& arguments, std::chrono::seconds time,
                                  const std::filesystem::path& work);

}  // namespace make_bundle
