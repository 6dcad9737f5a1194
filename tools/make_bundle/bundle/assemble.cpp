#include "bundle/assemble.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include "archive/startup_archive.hpp"
#include "bundle/output_place.hpp"
#include "bundle_layout.hpp"
#include "desktop/desktop_entry.hpp"
#include "desktop/desktop_install.hpp"
#include "files/copy_tree.hpp"
#include "files/interruption.hpp"
#include "files/leftovers.hpp"
#include "files/output_lock.hpp"
#include "files/progress.hpp"
#include "files/staged_file.hpp"
#include "files/staging_folder.hpp"
#include "files/write_file.hpp"
#include "java/windowing_toolkit.hpp"
#include "model/tool_error.hpp"
#include "package/package_format.hpp"
#include "runtime/linked_runtime.hpp"
#include "runtime/runtime_image.hpp"
#include "startup_archive_record.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

void createFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw InputError("cannot write " + folder.string() + ": " + error.message());
}

void copyInto(const fs::path& file, const fs::path& target) {
  std::error_code error;
  copyFile(file, target, error);
  if (error) throw InputError("cannot copy " + file.string() + " to the bundle: " + error.message());
}

void makeRuntime(const PlannedRuntime& runtime, const fs::path& bundle, const Progress& progress) {
  if (runtime.choice == RuntimeChoice::copy) {
    const Progress::Step step(progress, "copying the runtime " + runtime.source.string());
    copyRuntime(runtime.source, runtimeHome(bundle));
  } else if (runtime.choice == RuntimeChoice::jlink) {
    const Progress::Step step(progress, "linking a runtime image of the modules the application needs");
    makeLinkedRuntime(runtime.application, bundle, runtimeHome(bundle));
  }
}

// How many links to nothing the warnings name one by one.
constexpr std::size_t kNamedLinks = 5;

// The application may have needed what they were to lead to: each is named,
// with where it leads.
void warnOfLinksToNothing(std::vector<fs::path> links) {
  std::sort(links.begin(), links.end());
  for (std::size_t i = 0; i < links.size() && i < kNamedLinks; ++i) {
    std::error_code error;
    const fs::path target = fs::read_symlink(links[i], error);
    std::fprintf(stderr, "make-bundle: warning: the bundle leaves out %s, a link to %s, which does not exist\n",
                 links[i].c_str(), target.c_str());
  }
  if (links.size() > kNamedLinks) {
    std::fprintf(stderr, "make-bundle: warning: and %zu more links to nothing\n", links.size() - kNamedLinks);
  }
}

// Writes the bundle's content into folder, the staging folder.
void fillBundle(const fs::path& folder, const BundlePlan& plan, const Progress& progress) {
  std::vector<fs::path> linksToNothing;
  {
    const Progress::Step step(progress, "copying the application");
    for (const char* part :
         {bundle_layout::kExecutableFolder, bundle_layout::kJavaFolder, bundle_layout::kResourcesFolder}) {
      createFolder(folder / part);
    }
    if (plan.application) {
      linksToNothing = copyFolder(*plan.application, folder / bundle_layout::kJavaFolder, "the application");
    }
    for (const auto& file : plan.files) {
      createFolder((folder / file.target).parent_path());
      copyInto(file.source, folder / file.target);
    }
    for (const auto& tree : plan.folders) {
      const auto more = copyFolder(tree.source, folder / tree.target, "the application");
      linksToNothing.insert(linksToNothing.end(), more.begin(), more.end());
    }
    createFolder((folder / bundle_layout::kEnglishTexts).parent_path());
    writeFile(folder / bundle_layout::kEnglishTexts, plan.launchTexts);
    // For packages of the bundle, which install its types for the system.
    if (!plan.mimePackage.empty()) writeFile(folder / bundle_layout::kMimePackage, plan.mimePackage);
    // The bytes the plan checked, not the file again.
    if (plan.splash) writeFile(folder / plan.splash->target, plan.splash->content);
  }
  warnOfLinksToNothing(std::move(linksToNothing));
  makeRuntime(plan.runtime, folder, progress);
  writeInfoPlist(folder / bundle_layout::kInfoPlist, plan.info);

  std::error_code ignored;
  fs::permissions(folder,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  ignored);
}

// Removes what killed runs left beside the destination, saying so; only under
// its lock, and once the run is sure to go on.
void clearLeftovers(const fs::path& destination) {
  for (const auto& path : removeLeftovers(destination)) {
    std::fprintf(stderr, "make-bundle: removed %s, left by an earlier run that was killed\n", path.c_str());
  }
}

// Under its lock, a file beside the bundle may be replaced only when asked
// to.
void requirePlace(const PlannedOutsideFile& file, bool replace) {
  const auto status = fs::symlink_status(file.path);
  if (fs::exists(status) && !replace) throw InputError(file.path.string() + " exists; --force replaces it");
  if (fs::is_directory(status)) throw InputError(file.path.string() + " is a folder, not a " + file.kind);
}

// The JVM options of the plan's Info.plist, with more after them.
InfoEntries withJvmOptions(InfoEntries entries, const std::vector<std::string>& more) {
  std::vector<std::string> options;
  for (const auto& [key, value] : entries) {
    if (key == bundle_layout::kJvmOptions) options = std::get<std::vector<std::string>>(value);
  }
  options.insert(options.end(), more.begin(), more.end());
  setInfoEntry(entries, bundle_layout::kJvmOptions, std::move(options));
  return entries;
}

// Trains the archive of the bundle in place and rewrites its Info.plist to
// read it. In a child of its own, as the assembly: a signal ends the training
// run with it. Returns the class of the window the run showed.
std::optional<std::string> addStartupArchive(const BundlePlan& plan, const DeferredSignals& signals,
                                             const Progress& progress) {
  // Beside the bundle, so the archive moves in in one step; absolute, as the
  // launcher enters the bundle's working directory before the runtime starts.
  const StagingFolder work(fs::absolute(plan.destination));
  // The child's answer comes back through a file, as the child's memory is
  // its own.
  const fs::path windowClassFile = work.path() / "window-class.txt";
  signals.run([&] {
    auto made = makeStartupArchive(plan.destination, plan.executable, *plan.archive, work.path(), progress);
    if (made.windowClass) writeFile(windowClassFile, *made.windowClass);
    if (!made.archive) return;
    InfoEntries entries = withJvmOptions(plan.info, made.archive->jvmOptions);
    setInfoEntry(entries, startup_archive::kInfoKey, std::move(made.archive->record));
    writeInfoPlist(plan.destination / bundle_layout::kInfoPlist, entries);
  });
  std::ifstream in(windowClassFile, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The class the desktop entries name: the one the training run's window
// showed, by which the desktop groups the application's windows, unless
// --window-class named one, which stays, with a warning when the window's
// differs. Says when the entries take the window's.
std::optional<std::string> windowClassSeen(const BundlePlan& plan, const std::optional<std::string>& seen) {
  const bool entries = plan.package || std::any_of(plan.outside.begin(), plan.outside.end(), [](const auto& file) {
                         return file.kind == std::string_view(kDesktopEntryKind);
                       });
  if (!entries || !seen || *seen == plan.windowClass || !isWindowClass(*seen)) return std::nullopt;
  if (plan.windowClassGiven) {
    std::fprintf(stderr,
                 "make-bundle: warning: the training run's window has the class %s, not the --window-class %s that "
                 "the desktop entry names: the desktop will not group the application's windows with the entry\n",
                 seen->c_str(), plan.windowClass.c_str());
    return std::nullopt;
  }
  if (!plan.quiet) {
    std::printf(
        "make-bundle: the desktop entry's StartupWMClass is %s, the class of the training run's window "
        "(--window-class names another)\n",
        seen->c_str());
    std::fflush(stdout);
  }
  return seen;
}

// The archive the packages leave out, saying so: one that names the jars
// where the bundle is now would only weigh down the installed bundle, whose
// every launch would check it and read it in vain.
std::optional<ArchiveLeftOut> archiveLeftOut(const BundlePlan& plan) {
  auto archive = placeBoundArchive(plan.destination);
  if (!archive) return std::nullopt;
  std::fprintf(stderr,
               "make-bundle: warning: %s the start-up archive, which would not serve the bundle installed "
               "in %s: the runtime's class-data archive names the jars where the bundle is now (an AOT cache, "
               "made by Java 24 or later, moves with the bundle)\n",
               plan.package->packages.size() > 1 ? "the packages leave out" : "the package leaves out",
               plan.package->bundle.c_str());
  return ArchiveLeftOut{.archive = std::move(*archive), .info = plan.info};
}

// Makes each package of the finished bundle under a hidden name beside its
// place, from a hidden work folder there, which goes with the run.
std::vector<StagedFile> makePackages(const PackagePlan& packages, const fs::path& bundle,
                                     const DeferredSignals& signals, const Progress& progress) {
  std::vector<StagedFile> made;
  for (const auto& package : packages.packages) {
    const Progress::Step step(
        progress, "making the " + std::string(package.format->title()) + " package " + package.path.string());
    const StagingFolder work(package.path);
    const fs::path file = made.emplace_back(package.path, "").path();
    std::optional<fs::path> beside;
    if (package.beside) beside = made.emplace_back(*package.beside, "").path();
    signals.run([&] {
      try {
        package.format->make(packages, package, bundle, work.path(), file);
        if (beside) package.format->makeBeside(package, file, *beside);
      } catch (const InputError& error) {
        // A full disk names the bundle's file being copied, not the package
        // folder that is out of space.
        const std::string said = error.what();
        if (said.find(package.path.string()) != std::string::npos) throw;
        throw InputError("cannot make " + package.path.string() + ": " + said);
      }
    });
  }
  return made;
}

// A file beside the bundle, with a desktop entry's StartupWMClass naming
// windowClass.
std::string desktopText(const PlannedOutsideFile& file, const std::string& windowClass) {
  return file.kind == std::string_view(kDesktopEntryKind) ? withWindowClass(file.text, windowClass) : file.text;
}

}  // namespace

void assemble(const BundlePlan& plan) {
  const Progress progress(plan.quiet);
  // From here on a signal waits until what has been written is removed, and
  // the locks below go with the run however it ends.
  const DeferredSignals signals;
  // One run at a time per destination and desktop entry: a second run's
  // rollback would otherwise undo the first's finished work.
  const OutputLock lock(plan.destination);
  if (fs::exists(fs::symlink_status(plan.destination))) {
    if (!plan.replace) throw InputError(plan.destination.string() + " exists; --force replaces it");
    checkReplaceable(plan.destination);
  }
  std::vector<PlannedOutsideFile> outside = plan.outside;
  if (plan.package) {
    for (const auto& package : plan.package->packages) {
      outside.push_back({package.path, "", "package"});
      if (package.beside) outside.push_back({*package.beside, "", "file beside the package"});
    }
  }
  std::vector<OutputLock> entryLocks;
  for (const auto& file : outside) {
    createFolder(file.path.parent_path());
    requirePlace(file, plan.replace);
    entryLocks.emplace_back(file.path);
  }
  clearLeftovers(plan.destination);
  for (const auto& file : outside) clearLeftovers(file.path);
  if (!plan.runtimeLine.empty()) {
    std::printf("make-bundle: %s\n", plan.runtimeLine.c_str());
    std::fflush(stdout);
  }

  StagingFolder staging(plan.destination);
  std::vector<StagedFile> entries;
  for (const auto& file : plan.outside) entries.emplace_back(file.path, file.text);
  signals.run([&] { fillBundle(staging.path(), plan, progress); });
  staging.moveIntoPlace(plan.replace);
  // Only after the archive: a failed or interrupted training run leaves no
  // entry behind. Any failure puts back what was there before.
  try {
    std::optional<std::string> windowClass;
    if (plan.archive) windowClass = windowClassSeen(plan, addStartupArchive(plan, signals, progress));
    if (windowClass) {
      entries.clear();
      for (const auto& file : plan.outside) entries.emplace_back(file.path, desktopText(file, *windowClass));
    }
    if (plan.package) {
      PackagePlan packages = *plan.package;
      if (windowClass) {
        for (auto& file : packages.files) {
          if (file.target == packages.desktopEntry) file.text = withWindowClass(file.text, *windowClass);
        }
        if (packages.appImage) {
          packages.appImage->desktopEntry = withWindowClass(packages.appImage->desktopEntry, *windowClass);
        }
      }
      if (plan.archive) packages.archiveLeftOut = archiveLeftOut(plan);
      for (auto& package : makePackages(packages, plan.destination, signals, progress)) {
        entries.push_back(std::move(package));
      }
    }
    for (auto& entry : entries) entry.moveIntoPlace(plan.replace);
  } catch (...) {
    for (auto& entry : entries) entry.takeBack();
    staging.takeBack();
    throw;
  }
  if (plan.caches) {
    keepDefaults(plan.caches->keptDefaults);
    refreshDesktopCaches(plan.caches->entry, plan.caches->entryHasMimeTypes, plan.caches->mimePackage);
  }
  // Everything is in place: a signal that came since then ends nothing, and
  // the run says it finished.
  signals.forgetPending();
  progress.finished("made " + plan.destination.string());
}

}  // namespace make_bundle
