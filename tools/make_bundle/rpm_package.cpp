#include "rpm_package.hpp"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "package_tree.hpp"
#include "program_path.hpp"
#include "tool_error.hpp"
#include "write_file.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// A value as the header of rpm's build recipe carries it: '%' stands for
// itself.
std::string recipeText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

std::string regexEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (std::string_view(".+^$()[]{}|*?\\").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// The sonames of the bundle's own libraries, which rpm must not ask the
// system for.
std::string privateLibraries(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& file : elfFiles(root)) {
    const std::string name = file.filename().string();
    if (isSharedLibrary(file) && std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(name);
    }
  }
  std::string pattern;
  for (const auto& name : names) pattern += (pattern.empty() ? "" : "|") + regexEscaped(name);
  return pattern;
}

// Fedora's and openSUSE's names for an installed Java, whose packages carry
// epoch 1.
std::string javaRequirement(unsigned version, bool console) {
  const std::string java = console ? "java-headless" : "java";
  constexpr unsigned kLauncherMinimum = 7;
  return version <= kLauncherMinimum ? java : java + " >= 1:" + std::to_string(version);
}

std::string buildRecipe(const PackagePlan& plan, const fs::path& root) {
  const auto& meta = plan.metadata;
  std::string recipe;
  // The bundle is complete as it is: no debug package, no stripping or
  // compressing of its files.
  recipe += "%global debug_package %{nil}\n%global __os_install_post %{nil}\n%global _build_id_links none\n";
  // xz, as the Debian package has it, in threads: gzip, rpm's default, makes
  // a runtime's package half as large again.
  recipe += "%global _binary_payload w6T.xzdio\n";
  recipe += "%global __provides_exclude_from ^/opt/" + regexEscaped(meta.name) + "/.*$\n";
  const std::string privates = privateLibraries(root);
  if (!privates.empty()) recipe += "%global __requires_exclude ^(" + privates + ")(\\(.*\\))?$\n";
  recipe += "Name: " + meta.name + "\nVersion: " + meta.version + "\nRelease: " + meta.release +
            "\nSummary: " + recipeText(meta.summary) + "\nLicense: " + recipeText(meta.license) +
            "\nPackager: " + recipeText(meta.maintainer) + "\n";
  if (plan.installedJava) recipe += "Requires: " + javaRequirement(*plan.installedJava, plan.console) + "\n";
  recipe += "\n%description\n";
  for (const auto& line : meta.details) recipe += recipeText(line) + "\n";
  recipe += "\n%install\ncp -a '" + root.string() + "'/. \"%{buildroot}\"/\n";
  recipe += "\n%files\n%defattr(-,root,root,-)\n/opt/" + meta.name + "\n";
  for (const auto& file : plan.files) recipe += file.target.string() + "\n";
  return recipe;
}

}  // namespace

// Characters neither rpm's macro expansion ('%') nor the shell scripts it
// writes and runs give a meaning: no blanks (it runs them by an unquoted
// path), quotes, '$', '`' or '\'.
void requireRpmbuildFolder(const fs::path& folder) {
  const std::string path = fs::absolute(folder).string();
  const bool plain = std::all_of(path.begin(), path.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
           c == '_' || c == '+' || c == '-' || c == ',' || c == '=' || c == '@' ||
           static_cast<unsigned char>(c) >= 0x80;
  });
  if (!plain) {
    throw InputError("rpmbuild cannot work in " + path +
                     ": its scripts would read the path's blanks, quotes, '$', '`', '\\\\' or '%'; choose a "
                     "--package-dir without them");
  }
}

void makeRpmPackage(const PackagePlan& plan, const PlannedPackage& package, const fs::path& bundle,
                    const fs::path& work, const fs::path& output) {
  const fs::path top = fs::absolute(work);
  requireRpmbuildFolder(top);
  const fs::path root = top / "root";
  stagePackageTree(plan, {}, bundle, root);
  const fs::path recipe = top / (plan.metadata.name + ".spec");
  writeFile(recipe, buildRecipe(plan, root));
  runTool(requireOnPath("rpmbuild", "rpm"),
          {"-bb", "--quiet", "--define", "_topdir " + top.string(), "--define", "_tmppath " + (top / "tmp").string(),
           "--define", "_rpmdir " + (top / "rpms").string(), "--define", "_build_name_fmt package.rpm", "--nodeps",
           recipe.string()},
          "writing " + package.path.string());
  std::error_code error;
  fs::rename(top / "rpms" / "package.rpm", output, error);
  if (error) throw InputError("cannot move the RPM package to " + output.string() + ": " + error.message());
}

}  // namespace make_bundle
