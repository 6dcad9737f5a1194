/*
 * Plans and builds an AppImage as one of the package formats. addToPlan must run before make: it
 * fills plan.appImage, which make reads without a check. make stages an AppDir with the bundle at
 * its root, lets carryLibraries complete it, squashes it into an image, and writes the runtime and
 * that image into one executable file. With update information, addToPlan also names a file beside
 * the package, which makeBeside writes from the finished AppImage.
 */
#include "package/appimage/appimage_package.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <vector>

#include "bundle/bundle_parts.hpp"
#include "desktop/icon.hpp"
#include "files/program_path.hpp"
#include "model/request.hpp"
#include "model/tool_error.hpp"
#include "package/appimage/appdir_libraries.hpp"
#include "package/appimage/update_information.hpp"
#include "package/package_plan.hpp"
#include "package/package_tree.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// The packages' files that an AppDir holds too, where the desktop's
// integration tools look for them: the icons and the MIME types.
bool inAppDir(const PackageFile& file) {
  const std::string target = file.target.string();
  return target.starts_with("/usr/share/icons/") || target.starts_with("/usr/share/pixmaps/") ||
         target.starts_with("/usr/share/mime/");
}

// An SVG, which serves at any size, unless only a PNG will do; else the
// largest image.
fs::path bestIcon(const std::vector<fs::path>& icons, bool pngOnly) {
  // The list must not be empty, as its first icon is the fallback.
  std::optional<fs::path> best;
  IconImage bestImage;
  for (const auto& icon : icons) {
    const IconImage image = readIcon(icon);
    if (pngOnly && image.extension != "png") continue;
    // Among PNGs of widths 48 and 256 followed by an SVG, the 256 replaces the 48 and the SVG
    // replaces both; after that nothing replaces the SVG. Of two equally wide images the earlier
    // stays.
    if (!best || (bestImage.extension != "svg" && (image.extension == "svg" || image.width > bestImage.width))) {
      best = icon;
      bestImage = image;
    }
  }
  // With pngOnly and no PNG in the list, this is the first icon, whatever its format.
  return best.value_or(icons.front());
}

std::string readAll(const fs::path& file, const std::string& what) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw InputError("cannot read " + what + " " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The runtime, then the image: the runtime finds the image where its own
// ELF file ends.
void writeAppImage(const fs::path& output, const std::string& runtime, const fs::path& image) {
  {
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    std::ifstream in(image, std::ios::binary);
    out.write(runtime.data(), static_cast<std::streamsize>(runtime.size()));
    // An empty image counts as a failure too: inserting no characters sets the output stream's
    // fail bit.
    if (in) out << in.rdbuf();
    // Closing comes before the check because buffered bytes may be written only now, and a full
    // disk would otherwise go unnoticed.
    out.close();
    if (!in || !out) throw InputError("cannot write " + output.string() + ": " + std::strerror(errno));
  }
  std::error_code error;
  fs::permissions(output, kPackageProgram, error);
  if (error) throw InputError("cannot make " + output.string() + " executable: " + error.message());
}

std::string machineName() {
  // uname ends its line with a line feed, which would otherwise end up in the package's file name.
  std::string machine = runTool(requireOnPath("uname", "coreutils"), {"-m"}, "telling the architecture");
  while (!machine.empty() && machine.back() == '\n') machine.pop_back();
  if (machine.empty()) throw InputError("uname could not tell the machine's architecture");
  return machine;
}

AppImagePlan planAppImage(const BundleRequest& request, const PackageInputs& inputs, const fs::path& installedBundle) {
  // The executable is kept relative to the installed bundle, so /opt/app/bin/app in /opt/app
  // becomes bin/app, and makeAppImage can put it under the bundle's place in the AppDir.
  AppImagePlan plan{.runtime = findAppImageRuntime(),
                    .executable = inputs.executable.lexically_relative(installedBundle),
                    .desktopEntry = inputs.appImageEntry,
                    .icon = std::nullopt,
                    .dirIcon = std::nullopt,
                    .updateInformation = request.package.updateInformation};
  // bestIcon needs at least one icon. Both fields are set together, so makeAppImage tests only
  // icon.
  if (!request.icons.empty()) {
    plan.icon = bestIcon(request.icons, false);
    // The format's thumbnailers read .DirIcon as a PNG.
    plan.dirIcon = bestIcon(request.icons, true);
  }
  return plan;
}

void makeAppImage(const PackagePlan& plan, const PlannedPackage& package, const fs::path& bundle, const fs::path& work,
                  const fs::path& given) {
  const AppImagePlan& appImage = *plan.appImage;
  // Absolute, so that no path reaches a tool as one of its options.
  const fs::path appDir = fs::absolute(work) / "AppDir";
  const fs::path output = fs::absolute(given);
  const fs::path bundleName = bundle.filename();
  // The plan itself stays as it is; a copy is laid out anew, with the bundle directly below the
  // root and only those files that an AppDir holds.
  PackagePlan layout = plan;
  layout.bundle = fs::path("/") / bundleName;
  layout.files.clear();
  std::copy_if(plan.files.begin(), plan.files.end(), std::back_inserter(layout.files), inAppDir);
  // The stem drops only the last extension: org.example.App.desktop gives org.example.App, which
  // names both the entry and the icon at the AppDir's root.
  const std::string identifier = plan.desktopEntry.stem().string();
  layout.files.push_back(textFile("/" + identifier + ".desktop", appImage.desktopEntry));
  // A link: the runtime starts the launcher itself, with the arguments as
  // they came, and the launcher finds its bundle from its own real path.
  layout.files.push_back(linkFile("/AppRun", bundleName / appImage.executable));
  if (appImage.icon) {
    // Without a copy of the image among the theme's icons, the link leads to the icon at the root.
    const std::string icon = identifier + "." + iconExtension(*appImage.icon);
    // .DirIcon links to the copy of its image in the icon theme's folders.
    fs::path dirIcon = icon;
    for (const auto& file : layout.files) {
      if (file.source == appImage.dirIcon && file.target.string().starts_with("/usr/share/icons/")) {
        // Dropping the leading slash makes the link's target relative to the AppDir; an absolute
        // one would lead into the system's own /usr/share/icons.
        dirIcon = file.target.relative_path();
      }
    }
    layout.files.push_back(copiedFile("/" + icon, *appImage.icon));
    layout.files.push_back(linkFile("/.DirIcon", dirIcon));
  }
  // The order matters: carryLibraries looks for ELF files in the staged tree and changes it, so it
  // must run after the staging and before the squashing.
  stagePackageTree(layout, {}, bundle, appDir);
  carryLibraries(appDir);

  const fs::path image = fs::absolute(work) / "image.squashfs";
  // The same time goes to the file system and to all its files, so the clock at the time of the
  // build leaves no trace in the image's time stamps.
  const std::string made = std::to_string(plan.made);
  // With -noappend an image already at that path is replaced; mksquashfs would otherwise add to
  // it.
  runTool(requireOnPath("mksquashfs", "squashfs-tools"),
          {appDir.string(), image.string(), "-root-owned", "-noappend", "-no-xattrs", "-comp", "zstd", "-quiet",
           "-no-progress", "-mkfs-time", made, "-all-time", made},
          "squashing the AppDir of " + package.path.string());
  // The runtime is changed in memory only, and before writing: the image has to follow the
  // runtime's final bytes.
  std::string runtime = readAll(appImage.runtime, "the AppImage runtime");
  if (appImage.updateInformation) runtime = withUpdateInformation(std::move(runtime), *appImage.updateInformation);
  writeAppImage(output, runtime, image);
}

class AppImagePackageFormat final : public PackageFormat {
 public:
  [[nodiscard]] std::string_view name() const override { return "appimage"; }
  [[nodiscard]] std::string_view title() const override { return "AppImage"; }
  [[nodiscard]] std::string askArchitecture(const fs::path& /*folder*/) const override {
    // The paths are not used here; asking for both tools now brings up a missing one before make
    // needs it.
    requireOnPath("mksquashfs", "squashfs-tools");
    requireOnPath("patchelf", "patchelf");
    return machineName();
  }
  [[nodiscard]] std::string fileName(const PackageMetadata& metadata, const std::string& architecture) const override {
    // Name app, version 1.2 and architecture x86_64 give app-1.2-x86_64.AppImage.
    return metadata.name + "-" + metadata.version + "-" + architecture + ".AppImage";
  }
  void make(const PackagePlan& plan, const PlannedPackage& package, const fs::path& bundle, const fs::path& work,
            const fs::path& output) const override {
    makeAppImage(plan, package, bundle, work, output);
  }
  [[nodiscard]] bool installs() const override { return false; }
  void addToPlan(const BundleRequest& request, const PackageInputs& inputs, PackagePlan& plan,
                 PlannedPackage& package) const override {
    plan.appImage = planAppImage(request, inputs, plan.bundle);
    // Only update information gives the package a second file; without it, beside is left alone
    // and zsyncmake is not asked for.
    if (plan.appImage->updateInformation) {
      requireOnPath("zsyncmake", "zsync");
      package.beside = package.path.string() + ".zsync";
    }
  }
  // The .zsync file names the AppImage, relative to itself, as update tools
  // fetch it from beside the .zsync file.
  void makeBeside(const PlannedPackage& package, const fs::path& made, const fs::path& output) const override {
    // The name comes from the package's planned path and not from made, which may be called
    // otherwise: the .zsync file must hold the name under which the AppImage is handed out.
    const std::string name = package.path.filename().string();
    runTool(requireOnPath("zsyncmake", "zsync"),
            {"-u", name, "-f", name, "-o", fs::absolute(output).string(), fs::absolute(made).string()},
            "writing " + package.beside->string());
  }
};

}  // namespace

// One object, created at the first call and kept until the program ends, so the pointers in
// PackageRequest::formats stay valid.
const PackageFormat& appImagePackageFormat() {
  static const AppImagePackageFormat format;
  return format;
}

}  // namespace make_bundle
