#include "package/rpm_package.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "files/program_path.hpp"
#include "files/write_file.hpp"
#include "model/tool_error.hpp"
#include "package/package_owners.hpp"
#include "package/package_tree.hpp"
#include "platform/paths.hpp"
#include "platform/temporary_file.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// User text as rpm's build recipe carries it, which rpm reads back as it
// was: '%' doubled, and a backslash kept from pairing with the '%' after it
// (rpm would then take the second '%' for the start of a macro, and join the
// lines up to where it ends).
std::string recipeText(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '%') {
      out += '%';
    } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '%') {
      out += "%{nil}";
    }
  }
  return out;
}

// The file name as a regular expression built of letters, digits, '_', '+',
// '-' and '.' alone: any other run of bytes matches as ".+". rpm expands the
// macro that holds it twice, and reads it up to the end of its line.
std::string namePattern(const std::string& name) {
  std::string out;
  for (const char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
      out += c;
    } else if (c == '.' || c == '+') {
      out += std::string("\\") + c;
    } else if (!out.ends_with(".+")) {
      out += ".+";
    }
  }
  return out;
}

// The file names of the bundle's own libraries, which rpm must not ask the
// system for.
std::vector<std::string> privateLibraries(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& file : elfFiles(root)) {
    if (isSharedLibrary(file)) names.push_back(file.filename().string());
  }
  return names;
}

// Fedora's and openSUSE's names for an installed Java, whose packages carry
// epoch 1.
std::string javaRequirement(unsigned version, bool console) {
  const std::string java = console ? "java-headless" : "java";
  constexpr unsigned kLauncherMinimum = 7;
  return version <= kLauncherMinimum ? java : java + " >= 1:" + std::to_string(version);
}

}  // namespace

std::string privateLibrariesPattern(const std::vector<std::string>& names) {
  std::vector<std::string> patterns;
  for (const auto& name : names) {
    std::string pattern = namePattern(name);
    if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end()) patterns.push_back(std::move(pattern));
  }
  std::string joined;
  for (const auto& pattern : patterns) joined += (joined.empty() ? "" : "|") + pattern;
  return joined;
}

std::string rpmRecipe(const PackagePlan& plan, const fs::path& root, const std::vector<std::string>& libraries,
                      const std::vector<std::string>& owners) {
  const auto& meta = plan.metadata;
  std::string recipe;
  // The bundle is complete as it is: no debug package, no stripping or
  // compressing of its files.
  recipe += "%global debug_package %{nil}\n%global __os_install_post %{nil}\n%global _build_id_links none\n";
  // xz, as the Debian package has it, in threads: gzip, rpm's default, makes
  // a runtime's package half as large again.
  recipe += "%global _binary_payload w6T.xzdio\n";
  recipe += "%global __provides_exclude_from ^/opt/" + namePattern(meta.name) + "/.*$\n";
  const std::string privates = privateLibrariesPattern(libraries);
  if (!privates.empty()) recipe += "%global __requires_exclude ^(" + privates + ")(\\(.*\\))?$\n";
  recipe += "Name: " + meta.name + "\nVersion: " + meta.version + "\nRelease: " + meta.release +
            "\nSummary: " + recipeText(meta.summary) + "\nLicense: " + recipeText(meta.license) +
            "\nPackager: " + recipeText(meta.maintainer) + "\n";
  if (plan.installedJava) recipe += "Requires: " + javaRequirement(*plan.installedJava, plan.console) + "\n";
  for (const auto& owner : owners) recipe += "Requires: " + owner + "\n";
  recipe += "\n%description\n";
  for (const auto& line : meta.details) recipe += recipeText(line) + "\n";
  recipe += "\n%install\ncp -a '" + root.string() + "'/. \"%{buildroot}\"/\n";
  // The folders the package makes are its own, so that removing it takes
  // them away: /opt/NAME with all it holds, and the documents' folder.
  recipe += "\n%files\n%defattr(-,root,root,-)\n/opt/" + meta.name + "\n%dir /usr/share/doc/" + meta.name + "\n";
  for (const auto& file : plan.files) recipe += file.target.string() + "\n";
  return recipe;
}

namespace {

// Characters neither rpm's macro expansion ('%') nor the shell scripts it
// writes and runs give a meaning: no blanks (it runs them by an unquoted
// path), quotes, '$', '`' or '\'.
bool plainForRpmbuild(const fs::path& folder) {
  const std::string path = fs::absolute(folder).string();
  return std::all_of(path.begin(), path.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
           c == '_' || c == '+' || c == '-' || c == ',' || c == '=' || c == '@' ||
           static_cast<unsigned char>(c) >= 0x80;
  });
}

fs::path temporaryFolder() { return platform::temporaryDirectory(); }

// The work folder as rpmbuild is given it: itself where its path is plain,
// else a link to it of plain name in a private temporary folder, so that a
// package can be made below a home whose path has blanks. The link and its
// folder go with the object.
class RpmbuildFolder {
 public:
  explicit RpmbuildFolder(const fs::path& work) {
    if (plainForRpmbuild(work)) {
      path_ = fs::absolute(work);
      return;
    }
    int failure = 0;
    const auto links =
        platform::createTemporaryFolder((fs::absolute(temporaryFolder()) / "make-bundle-rpm.XXXXXX").string(), failure);
    if (!links) {
      throw InputError("cannot make a folder in " + temporaryFolder().string() +
                       " for rpmbuild: " + std::strerror(failure));
    }
    links_ = *links;
    path_ = links_ / "work";
    std::error_code error;
    fs::create_directory_symlink(fs::absolute(work), path_, error);
    if (error) {
      std::error_code ignored;
      fs::remove_all(links_, ignored);
      throw InputError("cannot link " + path_.string() + " for rpmbuild: " + error.message());
    }
  }
  ~RpmbuildFolder() {
    std::error_code ignored;
    if (!links_.empty()) fs::remove_all(links_, ignored);
  }
  RpmbuildFolder(const RpmbuildFolder&) = delete;
  RpmbuildFolder& operator=(const RpmbuildFolder&) = delete;

  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path links_;
  fs::path path_;
};

// Throws InputError when rpmbuild can work neither in a folder of folder
// nor through a link to one from the temporary folder.
void requireRpmbuildFolder(const fs::path& folder) {
  if (plainForRpmbuild(folder) || plainForRpmbuild(temporaryFolder())) return;
  throw InputError("rpmbuild cannot work in " + fs::absolute(folder).string() +
                   ": its scripts would read the path's blanks, quotes, '$', '`', '\\\\' or '%', as they would "
                   "in the temporary folder " +
                   fs::absolute(temporaryFolder()).string() + "; choose a --package-dir or TMPDIR without them");
}

class RpmPackageFormat final : public PackageFormat {
 public:
  [[nodiscard]] std::string_view name() const override { return "rpm"; }
  [[nodiscard]] std::string_view title() const override { return "RPM"; }
  [[nodiscard]] std::string askArchitecture(const fs::path& folder) const override {
    requireRpmbuildFolder(folder);
    return runTool(requireOnPath("rpmbuild", "rpm"), {"--eval", "%{_arch}"}, "telling the architecture");
  }
  [[nodiscard]] std::string fileName(const PackageMetadata& metadata, const std::string& architecture) const override {
    return metadata.name + "-" + metadata.version + "-" + metadata.release + "." + architecture + ".rpm";
  }
  void make(const PackagePlan& plan, const PlannedPackage& package, const fs::path& bundle, const fs::path& work,
            const fs::path& output) const override;
};

void RpmPackageFormat::make(const PackagePlan& plan, const PlannedPackage& package, const fs::path& bundle,
                            const fs::path& work, const fs::path& output) const {
  const RpmbuildFolder folder(work);
  const fs::path& top = folder.path();
  const fs::path root = top / "root";
  stagePackageTree(plan, {}, bundle, root);
  const fs::path recipe = top / (plan.metadata.name + ".spec");
  writeFile(recipe, rpmRecipe(plan, root, privateLibraries(root), rpmOwners(plan.outside)));
  runTool(requireOnPath("rpmbuild", "rpm"),
          {"-bb", "--quiet", "--define", "_topdir " + top.string(), "--define", "_tmppath " + (top / "tmp").string(),
           "--define", "_rpmdir " + (top / "rpms").string(), "--define", "_build_name_fmt package.rpm", "--nodeps",
           recipe.string()},
          "writing " + package.path.string());
  std::error_code error;
  fs::rename(top / "rpms" / "package.rpm", output, error);
  if (error) throw InputError("cannot move the RPM package to " + output.string() + ": " + error.message());
}

}  // namespace

const PackageFormat& rpmPackageFormat() {
  static const RpmPackageFormat format;
  return format;
}

}  // namespace make_bundle
