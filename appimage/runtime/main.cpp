// The runtime at the head of an AppImage: it finds the SquashFS image that
// follows it in its own file, mounts it with FUSE (or, where FUSE cannot be
// used, extracts it to a private temporary folder) and runs its AppRun.

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app_run.hpp"
#include "elf_layout.hpp"
#include "extraction.hpp"
#include "fuse_mount.hpp"
#include "runtime_error.hpp"
#include "squashfs_image.hpp"
#include "system.hpp"

namespace appimage {
namespace {

constexpr const char* kOptionPrefix = "--appimage-";
constexpr const char* kExtractFolder = "squashfs-root";

// This is a printf format that takes the program's name twice, so a percent sign in the text would
// have to be doubled.
constexpr const char* kHelp =
    "usage: %s [ARGUMENT...]\n"
    "       %s --appimage-OPTION\n"
    "Mounts the application's image read-only with FUSE, runs its AppRun with the arguments and\n"
    "unmounts it when the application ends; where FUSE cannot be used it extracts the image to a\n"
    "private temporary folder instead, and removes that folder afterwards.\n"
    "\n"
    "  --appimage-extract [PATTERN]       write the image's files into ./squashfs-root, only those\n"
    "                                     whose path PATTERN matches (with the folders they are in)\n"
    "  --appimage-extract-and-run [ARGUMENT...]\n"
    "                                     extract to a temporary folder, run, and remove it\n"
    "  --appimage-offset                  print where the image starts in the file\n"
    "  --appimage-updateinformation       print the update information\n"
    "  --appimage-version                 print the runtime's version\n"
    "  --appimage-help                    print this\n"
    "\n"
    "APPIMAGE_EXTRACT_AND_RUN=1 in the environment chooses extract-and-run.\n";

// Which termination signal stopped an extraction before the application ran.
struct Interrupted {
  int signal;
};

// Set in main before run is called; say and the help text read it.
std::string programName;

void say(const std::string& line) { std::fprintf(stderr, "%s: %s\n", programName.c_str(), line.c_str()); }

std::string baseName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The runtime's own file, and where its image starts.
struct OwnFile {
  // Members are initialised in the order they are declared: the file needs the path, the size
  // needs the file, and the layout needs both. Reordering them would use a member before it is
  // set.
  std::string path = system::executablePath();
  system::Descriptor file = system::openForReading(path);
  std::uint64_t size = system::fileSize(file.get());
  ElfLayout layout{file.get(), size};

  // The image reads through this descriptor, so the OwnFile has to outlive it.
  [[nodiscard]] SquashfsImage image() const { return {file.get(), layout.end(), size}; }
};

// The image is checked before a folder is made. Termination signals are then held and looked for
// after each entry written; throwing Interrupted unwinds through the folder's destructor, which
// removes the partial tree.
int extractAndRun(SquashfsImage& image, const Launch& launch) {
  checkForExtraction(image);
  system::holdSignals();
  const PrivateFolder folder("appimage_extracted_", system::FolderKind::extraction);
  {
    const auto root = system::openFolder(folder.path());
    extract(image, root.get(), std::nullopt, [](const std::string&) {
      if (const int signal = system::pendingTermination()) throw Interrupted{signal};
    });
  }
  return runAppRun(folder, launch);
}

// The application run from the mounted image; nothing when it cannot be
// mounted.
std::optional<int> mountAndRun(SquashfsImage& image, const Launch& launch) {
  // Up to eight letters and digits of the file's name go into the folder's name: My
  // App-1.2.AppImage gives .mount_MyApp12A.
  std::string shortName;
  for (const char character : baseName(launch.appImage)) {
    if (std::isalnum(static_cast<unsigned char>(character)) != 0 && shortName.size() < 8) shortName += character;
  }
  system::holdSignals();
  const PrivateFolder folder(".mount_" + shortName, system::FolderKind::mountPoint);
  // Declared after the folder and so destroyed before it: the unmount has to come first, because a
  // mount point is removed as an empty folder.
  std::optional<FuseMount> mount;
  try {
    mount.emplace(image, folder.path());
  } catch (const MountError& error) {
    say(std::string("cannot mount the image with FUSE (") + error.what() +
        "): extracting it to a temporary folder instead");
    // Only a MountError leads here; other errors end the run. The unused mount point goes with
    // this scope, and extractAndRun makes a folder of its own.
    return std::nullopt;
  }
  return runAppRun(folder, launch);
}

// AppRun is checked before either way is tried, so an unusable image fails without a folder being
// made. Extraction is reached when it was asked for, when the FUSE device has a problem, or when
// mounting failed; once the application has run from the mount, its status is returned and nothing
// is run twice.
int runApplication(const OwnFile& own, const Launch& launch, bool extractFirst) {
  auto image = own.image();
  checkAppRun(image);
  if (!extractFirst) {
    if (const auto problem = system::fuseDeviceProblem()) {
      say("cannot use FUSE (" + *problem + "): extracting the image to a temporary folder instead");
    } else if (const auto status = mountAndRun(image, launch)) {
      return *status;
    }
  }
  return extractAndRun(image, launch);
}

// The check comes before the folder is made, so an image it refuses leaves no squashfs-root
// behind. The folder is meant to stay, so it is not a PrivateFolder.
int extractHere(const OwnFile& own, const std::optional<std::string>& pattern) {
  auto image = own.image();
  checkForExtraction(image);
  system::Descriptor root;
  try {
    root = system::makeFolder(kExtractFolder, 0755);
  } catch (const RuntimeError& error) {
    throw RuntimeError(std::string("cannot make the folder to extract into: ") + error.what());
  }
  extract(image, root.get(), pattern,
          [](const std::string& path) { std::printf("%s/%s\n", kExtractFolder, path.c_str()); });
  return 0;
}

int updateInformation(const OwnFile& own) {
  const auto section = own.layout.section(".upd_info");
  if (!section) throw RuntimeError("the runtime has no .upd_info section");
  const std::string bytes = system::readAt(own.file.get(), section->offset, section->size);
  // Printing as a C string stops at the first zero byte, which leaves out the padding after the
  // text.
  std::printf("%s\n", bytes.c_str());
  return 0;
}

// Help and version are answered before OwnFile is built, so they do not depend on reading the
// runtime's file. Of the rest, an argument that starts with the prefix is either a known option or
// an error, and is not passed on to the application as its first argument.
int run(const std::vector<std::string>& arguments, const std::string& argv0) {
  const std::string option = arguments.empty() ? "" : arguments.front();
  if (option == "--appimage-help") {
    std::printf(kHelp, programName.c_str(), programName.c_str());
    return 0;
  }
  if (option == "--appimage-version") {
    std::printf("AppImage runtime %s (type 2)\n", APPIMAGE_RUNTIME_VERSION);
    return 0;
  }
  const OwnFile own;
  // Only a runtime option is dropped: --appimage-extract-and-run x leaves x, while x y stays
  // whole. Without arguments the option is empty, so nothing is skipped.
  const Launch launch{
      own.path, argv0, {arguments.begin() + (option.starts_with(kOptionPrefix) ? 1 : 0), arguments.end()}};
  if (!option.starts_with(kOptionPrefix)) {
    return runApplication(own, launch, system::environmentValue("APPIMAGE_EXTRACT_AND_RUN") == "1");
  }
  if (option == "--appimage-extract-and-run") return runApplication(own, launch, true);
  if (option == "--appimage-offset") {
    std::printf("%llu\n", static_cast<unsigned long long>(own.layout.end()));
    return 0;
  }
  if (option == "--appimage-updateinformation") return updateInformation(own);
  // The count includes the option itself, so 2 means that a pattern was given.
  if (option == "--appimage-extract" && arguments.size() <= 2) {
    return extractHere(own, arguments.size() == 2 ? std::optional(arguments[1]) : std::nullopt);
  }
  if (option == "--appimage-extract") throw RuntimeError("--appimage-extract takes one pattern at most");
  throw RuntimeError(option + " is not an option of this runtime (--appimage-help lists them)");
}

}  // namespace
}  // namespace appimage

int main(int argc, char** argv) {
  const std::string argv0 = argc > 0 ? argv[0] : "";
  appimage::programName = appimage::baseName(argv0.empty() ? "appimage" : argv0);
  try {
    // Argument 0 is skipped; the minimum keeps the range valid when argc is 0.
    return appimage::run(std::vector<std::string>(argv + std::min(argc, 1), argv + argc), argv0);
  } catch (const appimage::Interrupted& interruption) {
    return 128 + interruption.signal;
  } catch (const std::exception& error) {
    appimage::say(error.what());
    return 1;
  }
}
