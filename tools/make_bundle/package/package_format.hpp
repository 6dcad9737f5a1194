#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace make_bundle {

struct BundleRequest;
struct PackageInputs;
struct PackageMetadata;
struct PackagePlan;
struct PlannedPackage;

// A kind of package the tool makes of a finished bundle: each kind is one
// implementation in a file of its own, and package_formats.cpp lists them.
class PackageFormat {
 public:
  PackageFormat() = default;
  PackageFormat(const PackageFormat&) = delete;
  PackageFormat& operator=(const PackageFormat&) = delete;
  virtual ~PackageFormat() = default;

  // As --package names it: "deb".
  [[nodiscard]] virtual std::string_view name() const = 0;
  // As a progress line names its packages: "Debian".
  [[nodiscard]] virtual std::string_view title() const = 0;
  // Checks that the format's tools are installed and can work in folder,
  // where its package goes, and gives what they print for the machine's
  // architecture, in the format's own name for it. Throws InputError.
  [[nodiscard]] virtual std::string askArchitecture(const std::filesystem::path& folder) const = 0;
  // The package's file name, as the format's tools name their packages.
  [[nodiscard]] virtual std::string fileName(const PackageMetadata& metadata,
                                             const std::string& architecture) const = 0;
  // Makes the package of the finished bundle: works in work, writes output.
  // Throws InputError when it cannot.
  virtual void make(const PackagePlan& plan, const PlannedPackage& package, const std::filesystem::path& bundle,
                    const std::filesystem::path& work, const std::filesystem::path& output) const = 0;

  // Whether the package installs into the system: it then names its
  // maintainer, and must take over none of the system's names and files.
  [[nodiscard]] virtual bool installs() const { return true; }
  // Adds to the plan what the format's package holds beyond what every
  // package does, and sets package.beside for a file to write beside it.
  // Throws InputError for what the format cannot take.
  virtual void addToPlan(const BundleRequest& /*request*/, const PackageInputs& /*inputs*/, PackagePlan& /*plan*/,
                         PlannedPackage& /*package*/) const {}
  // Writes package.beside to output from the package made.
  virtual void makeBeside(const PlannedPackage& /*package*/, const std::filesystem::path& /*made*/,
                          const std::filesystem::path& /*output*/) const {}
};

}  // namespace make_bundle
