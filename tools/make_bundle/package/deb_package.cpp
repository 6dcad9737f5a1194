/*
 * Makes a .deb of a finished bundle by laying out the installed tree in a work folder and having
 * dpkg's tools read and pack it. make drives the steps, and their order matters: the tree is
 * staged, its dependencies and size are taken from it, and only then is the control folder added
 * and the package built. The text of the control file, changelog and lintian overrides comes from
 * the plan's metadata.
 */
#include "package/deb_package.hpp"

#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "files/program_path.hpp"
#include "files/write_file.hpp"
#include "model/tool_error.hpp"
#include "package/package_owners.hpp"
#include "package/package_tree.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// RFC 5322, in English whatever the locale, as Debian's changelog has it.
std::string changelogDate(std::time_t time) {
  constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // UTC, to agree with the fixed +0000 in the format. tm_year counts from 1900, so 125 prints as
  // 2025, while tm_mon and tm_wday start at 0 and index the arrays as they are.
  std::tm utc{};
  ::gmtime_r(&time, &utc);
  std::array<char, 64> text{};
  constexpr int kEpochYear = 1900;
  std::snprintf(text.data(), text.size(), "%s, %02d %s %d %02d:%02d:%02d +0000",
                kDays.at(static_cast<std::size_t>(utc.tm_wday)), utc.tm_mday,
                kMonths.at(static_cast<std::size_t>(utc.tm_mon)), utc.tm_year + kEpochYear, utc.tm_hour, utc.tm_min,
                utc.tm_sec);
  return text.data();
}

// Debian's changelog format is strict about spacing: two spaces before the change, one before the
// dashes, and two between maintainer and date. The version and release are joined as in the
// control file, so the two agree.
std::string changelog(const PackagePlan& plan) {
  const auto& meta = plan.metadata;
  return meta.name + " (" + meta.version + "-" + meta.release + ") unstable; urgency=medium\n\n" +
         "  * Made with make-bundle.\n\n -- " + meta.maintainer + "  " + changelogDate(plan.made) + "\n";
}

// Tags of Debian's own archive policy, which an application shipped beside
// the distribution meets by design.
std::string lintianOverrides(const PackagePlan& plan, bool bundledRuntime) {
  // Each override line starts with the package's name, and its tag must be spelled as lintian
  // reports it.
  const std::string& name = plan.metadata.name;
  std::string text = "# An add-on application, installed where the filesystem standard puts them.\n" + name +
                     ": dir-or-file-in-opt\n"
                     "# The application's own jars, not libraries for other packages.\n" +
                     name + ": jar-not-in-usr-share\n" + "# Not a package of Debian's archive: no bug to close.\n" +
                     name + ": initial-upload-closes-no-bugs\n";
  if (bundledRuntime) {
    text += "# The Java runtime's programs as the JDK ships them, symbols kept for its crash reports.\n" + name +
            ": unstripped-binary-or-object\n";
  }
  return text;
}

// Debian's names for an installed Java: a desktop one unless the application
// runs in a terminal.
std::string javaDependency(unsigned version, bool console) {
  // Version 21 gives "openjdk-21-jre | java21-runtime", or with a console "openjdk-21-jre-headless
  // | java21-runtime-headless". The second name is a virtual package, which lets another vendor's
  // Java satisfy the dependency.
  const std::string headless = console ? "-headless" : "";
  constexpr unsigned kFirstVersionedPackage = 8;
  if (version < kFirstVersionedPackage) return "default-jre" + headless + " | java-runtime" + headless;
  const std::string major = std::to_string(version);
  return "openjdk-" + major + "-jre" + headless + " | java" + major + "-runtime" + headless;
}

// What the bundle's programs and libraries link against, as dpkg-shlibdeps
// finds it; the bundle's own libraries satisfy each other.
std::string libraryDependencies(const fs::path& root, const fs::path& work, const std::string& name) {
  // root must be an absolute path: the files and folders found under it are passed to a program
  // that runs in another folder.
  const auto elf = elfFiles(root);
  if (elf.empty()) return "";
  // dpkg-shlibdeps reads the source's control file from the folder it runs in.
  const fs::path source = work / "shlibdeps";
  fs::create_directories(source / "debian");
  writeFile(source / "debian/control", "Source: " + name + "\n\nPackage: " + name + "\nArchitecture: any\n");
  // env changes the folder for the child alone, so this process keeps its own. -O has the result
  // printed instead of written to a substvars file.
  std::vector<std::string> arguments{"--chdir=" + source.string(), "dpkg-shlibdeps", "-O", "--warnings=0",
                                     "--ignore-missing-info"};
  // A set, so a folder with many libraries is passed once.
  std::set<fs::path> libraryFolders;
  for (const auto& file : elf) {
    if (isSharedLibrary(file)) libraryFolders.insert(file.parent_path());
  }
  for (const auto& folder : libraryFolders) arguments.push_back("-l" + folder.string());
  for (const auto& file : elf) arguments.push_back("-e" + file.string());
  const std::string output =
      runTool(requireOnPath("env", "coreutils"), arguments, "finding the libraries the bundle links against");
  constexpr std::string_view kField = "shlibs:Depends=";
  const auto at = output.find(kField);
  // No such line in the output means there is nothing to depend on.
  if (at == std::string::npos) return "";
  const auto end = output.find('\n', at);
  // From "shlibs:Depends=libc6 (>= 2.34)" and a line end, this keeps "libc6 (>= 2.34)".
  return output.substr(at + kField.size(), end == std::string::npos ? std::string::npos : end - at - kField.size());
}

}  // namespace

// depends and the architecture must each be a single line, since a line break would start another
// field. Details of "One", an empty line and "Two" become " One", " ." and " Two"; a truly empty
// line would end the paragraph.
std::string debianControl(const PackagePlan& plan, const PlannedPackage& package, const std::string& depends,
                          std::uint64_t installedSize) {
  const auto& meta = plan.metadata;
  std::string text = "Package: " + meta.name + "\nVersion: " + meta.version + "-" + meta.release +
                     "\nArchitecture: " + package.architecture + "\nMaintainer: " + meta.maintainer +
                     "\nInstalled-Size: " + std::to_string(installedSize) + "\n";
  if (!depends.empty()) text += "Depends: " + depends + "\n";
  text += "Section: " + meta.section + "\nPriority: optional\nDescription: " + meta.summary + "\n";
  // Continuation lines start with a space; " ." is an empty line.
  for (const auto& line : meta.details) text += line.empty() ? " .\n" : " " + line + "\n";
  return text;
}

namespace {

class DebPackageFormat final : public PackageFormat {
 public:
  [[nodiscard]] std::string_view name() const override { return "deb"; }
  [[nodiscard]] std::string_view title() const override { return "Debian"; }
  [[nodiscard]] std::string askArchitecture(const fs::path& /*folder*/) const override {
    // The results of these two calls are dropped; they are made for the check, as make runs both
    // tools later.
    requireOnPath("dpkg-deb", "dpkg");
    requireOnPath("dpkg-shlibdeps", "dpkg-dev");
    return runTool(requireOnPath("dpkg", "dpkg"), {"--print-architecture"}, "telling the architecture");
  }
  [[nodiscard]] std::string fileName(const PackageMetadata& metadata, const std::string& architecture) const override {
    // Name demo, version 1.2, release 1 and amd64 give demo_1.2-1_amd64.deb.
    return metadata.name + "_" + metadata.version + "-" + metadata.release + "_" + architecture + ".deb";
  }
  void make(const PackagePlan& plan, const PlannedPackage& package, const fs::path& bundle, const fs::path& work,
            const fs::path& output) const override;
};

void DebPackageFormat::make(const PackagePlan& plan, const PlannedPackage& package, const fs::path& bundle,
                            const fs::path& work, const fs::path& output) const {
  // Absolute: dpkg-shlibdeps runs in a folder of its own.
  const fs::path root = fs::absolute(work) / "root";
  const auto& name = plan.metadata.name;
  // No installed Java in the plan means the bundle carries its own runtime, which brings one more
  // override.
  const bool bundledRuntime = !plan.installedJava.has_value();
  stagePackageTree(plan,
                   {textFile(fs::path("/usr/share/doc") / name / "changelog.Debian.gz", changelog(plan), true),
                    textFile("/usr/share/lintian/overrides/" + name, lintianOverrides(plan, bundledRuntime))},
                   bundle, root);

  // Has to follow the staging, as it searches root for ELF files. The parts added below bring a ",
  // " only when something stands before them, so an empty start leaves no stray comma.
  std::string depends = libraryDependencies(root, work, name);
  if (plan.installedJava) {
    depends += (depends.empty() ? "" : ", ") + javaDependency(*plan.installedJava, plan.console);
  }
  for (const auto& owner : debianOwners(plan.outside)) depends += (depends.empty() ? "" : ", ") + owner;
  // Measured before DEBIAN exists, so the control files do not count as installed.
  const std::uint64_t installedSize = installedKibibytes(root);
  // dpkg-deb wants both as a package's own files are, whatever the umask.
  const fs::path control = root / "DEBIAN";
  fs::create_directories(control);
  fs::permissions(control, kPackageProgram);
  writeFile(control / "control", debianControl(plan, package, depends, installedSize));
  fs::permissions(control / "control", kPackageData);

  // --root-owner-group records the files as root's, whoever runs the tool, so neither root nor
  // fakeroot is needed.
  runTool(requireOnPath("dpkg-deb", "dpkg"), {"--root-owner-group", "--build", root.string(), output.string()},
          "writing " + package.path.string());
}

}  // namespace

const PackageFormat& debPackageFormat() {
  // Lives until the program ends, so the format table can keep its address.
  static const DebPackageFormat format;
  return format;
}

}  // namespace make_bundle
