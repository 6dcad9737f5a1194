#include "startup_archive.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "bundle_layout.hpp"
#include "platform/file_fingerprint.hpp"
#include "startup_archive_record.hpp"
#include "timed_run.hpp"
#include "tool_error.hpp"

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

// JAVA_TOOL_OPTIONS splits at spaces and takes quoted words whole.
std::string quoted(const fs::path& path) {
  const std::string text = path.string();
  const char quote = text.find('\'') == std::string::npos ? '\'' : '"';
  if (text.find(quote) != std::string::npos) {
    throw InputError("cannot pass " + text + " to the runtime: its name has both kinds of quotes");
  }
  return quote + text + quote;
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string withOutput(std::string message, const fs::path& output) {
  const std::string line = lastMessageLine(output);
  return line.empty() ? message : message + ": " + line;
}

// The steps that make the archive run without a display: a launch error
// would otherwise wait in an alert for someone to close it.
TimedRunSettings stepSettings(const std::string& options, const fs::path& output) {
  return {.environment = {{kToolOptions, options}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}},
          .time = kStepTime,
          .output = output};
}

// Asked of the runtime the launcher picks, which prints its flags and exits
// before the application starts.
const ArchiveKind& archiveKind(const fs::path& launcher, const fs::path& work) {
  const fs::path output = work / "flags.txt";
  const auto run = runTimed(launcher, {}, stepSettings("-XX:+PrintFlagsInitial", output));
  if (run.status != 0) throw InputError(withOutput("the bundle does not start", output));
  const std::string flags = readText(output);
  if (flags.find(" AOTConfiguration ") != std::string::npos) return kAotCache;
  if (flags.find(" DumpLoadedClassList ") != std::string::npos) return kClassDataArchive;
  throw InputError("the bundle's runtime cannot make a class-data archive");
}

void train(const fs::path& launcher, const ArchiveKind& kind, const fs::path& record,
           const std::vector<std::string>& arguments, std::chrono::seconds time, const fs::path& work) {
  const fs::path output = work / "training.txt";
  const auto run =
      runTimed(launcher, arguments,
               {.environment = {{kToolOptions, kind.recordOption + quoted(record)}}, .time = time, .output = output});
  if (!run.endedByTime && run.status != 0) {
    throw InputError(withOutput("the training run ended with exit status " + std::to_string(run.status), output));
  }
  std::error_code error;
  if (fs::file_size(record, error) == 0 || error) {
    throw InputError(withOutput("the training run recorded no classes", output));
  }
}

fs::path createArchive(const fs::path& launcher, const ArchiveKind& kind, const fs::path& record,
                       const fs::path& work) {
  const fs::path output = work / "archive.txt";
  const fs::path archive = work / kind.fileName;
  const std::string options = kind.createFrom + quoted(record) + kind.createInto + quoted(archive);
  const auto run = runTimed(launcher, {}, stepSettings(options, output));
  if (run.status != 0 || !fs::is_regular_file(archive)) {
    throw InputError(withOutput("the runtime made no class-data archive", output));
  }
  return archive;
}

// The archive's size and digest, and the stamp of every jar in the bundle:
// the launcher reads the archive only while all of them are as they were.
StringPairs archiveRecord(const fs::path& bundle, const fs::path& archive, const std::string& inBundle) {
  const auto digest = platform::regularFileDigest(archive.string());
  if (!digest) throw InputError("cannot read the archive the runtime made");
  StringPairs record{{startup_archive::kFileEntry, inBundle},
                     {startup_archive::kSizeEntry, std::to_string(digest->size)},
                     {startup_archive::kDigestEntry, startup_archive::digestText(digest->digest)}};
  std::vector<std::string> jars;
  std::error_code error;
  // An application's folder keeps its jars at any depth.
  const fs::path javaFolder = bundle / bundle_layout::kJavaFolder;
  for (fs::recursive_directory_iterator entry(javaFolder, error); !error && entry != fs::recursive_directory_iterator();
       entry.increment(error)) {
    if (entry->path().extension() == ".jar" && entry->is_regular_file()) {
      jars.push_back(entry->path().lexically_relative(javaFolder).string());
    }
  }
  if (error) throw InputError("cannot list the bundle's jars: " + error.message());
  std::sort(jars.begin(), jars.end());
  for (const auto& jar : jars) {
    const std::string jarInBundle = std::string(bundle_layout::kJavaFolder) + "/" + jar;
    const auto stamp = platform::regularFileStamp((bundle / jarInBundle).string());
    if (!stamp) throw InputError("cannot read " + (bundle / jarInBundle).string());
    record.emplace_back(std::string(startup_archive::kJarPrefix) + jarInBundle, startup_archive::stampText(*stamp));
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

StartupArchive makeStartupArchive(const fs::path& bundle, const std::string& executable,
                                  const std::vector<std::string>& arguments, std::chrono::seconds time,
                                  const fs::path& work) {
  const fs::path launcher = bundle / "Contents/MacOS" / executable;
  const ArchiveKind& kind = archiveKind(launcher, work);
  const fs::path record = work / "training.record";
  train(launcher, kind, record, arguments, time, work);
  const fs::path archive = createArchive(launcher, kind, record, work);

  const std::string inBundle = std::string("Contents/Resources/") + kind.fileName;
  StringPairs made = archiveRecord(bundle, archive, inBundle);
  std::error_code error;
  fs::rename(archive, bundle / inBundle, error);
  if (error) throw InputError("cannot move the archive into " + bundle.string() + ": " + error.message());
  // SharedArchiveFile reads the AOT cache too and, unlike AOTCache, is known
  // to every runtime and goes with -Xshare: should the launcher pick a runtime
  // of the other kind later, that one passes over the file as it does over any
  // archive it cannot use. Runtimes say so on standard output unless told not to.
  return {.jvmOptions = {startup_archive::fileOption(inBundle), startup_archive::kQuietOption},
          .record = std::move(made)};
}

}  // namespace make_bundle
