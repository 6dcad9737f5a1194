#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/document_types.hpp"

namespace make_bundle {

class PackageFormat;

// What a run of the tool is asked to make, as its command line says it:
// the parser fills it in, plan() checks what needs the machine and lays the
// bundle out.

enum class RuntimeChoice { installed, copy, jlink };

// What --package and its metadata options ask for.
struct PackageRequest {
  std::vector<const PackageFormat*> formats;    // as --package names them, each once
  std::optional<std::filesystem::path> folder;  // where the packages go
  std::optional<std::string> name;
  std::optional<std::string> release;
  std::optional<std::string> command;  // in /usr/bin
  bool replaceCommand = false;         // even one the system has
  std::optional<std::string> maintainer;
  std::optional<std::string> description;
  std::optional<std::string> section;
  std::optional<std::string> license;
  std::optional<std::string> updateInformation;  // the AppImage's, for its update tools
};

struct BundleRequest {
  std::filesystem::path destination;
  std::vector<std::filesystem::path> jars;
  std::optional<std::string> mainClass;
  std::optional<std::filesystem::path> mainJar;
  // The application's folder, copied as it stands; jars and the main jar are
  // named relative to it.
  std::optional<std::filesystem::path> input;
  std::optional<std::string> module;  // module/class
  std::vector<std::filesystem::path> modulePath;
  // Whether files outside the application that the launch names come into
  // the bundle; unset: for packages only.
  std::optional<bool> bringOutside;

  std::optional<std::string> name;
  std::optional<std::string> identifier;
  std::optional<std::string> appVersion;
  std::optional<std::string> executable;
  std::optional<std::string> jvmVersion;
  std::optional<std::string> jvmMaxVersion;  // digits only
  std::vector<std::string> jvmOptions;
  std::vector<std::pair<std::string, std::string>> defaultOptions;
  std::vector<std::string> arguments;
  std::optional<std::string> workingDirectory;
  bool jdkPreferred = false;
  bool ignorePsn = false;
  std::vector<std::filesystem::path> icons;     // the first is the bundle's
  std::optional<std::filesystem::path> splash;  // the runtime shows it while the application starts
  std::vector<DocumentType> documentTypes;
  // Folders', programs' and URL schemes' types the entry may name all the
  // same.
  std::vector<std::string> allowedTypes;

  std::optional<std::filesystem::path> desktopEntry;  // a .desktop file to write
  bool install = false;                               // one in the user's applications folder
  std::vector<std::string> categories;
  std::optional<std::string> comment;
  std::optional<std::string> windowClass;  // StartupWMClass; unset: the training run's window's, or AWT's
  std::optional<bool> terminal;            // Terminal; unset: when no class uses a windowing toolkit

  RuntimeChoice runtime = RuntimeChoice::installed;
  std::filesystem::path runtimeSource;  // the JDK to copy
  std::vector<std::string> addModules;
  std::optional<std::filesystem::path> jdk;  // jlink's and jdeps's JDK
  bool force = false;
  bool quiet = false;  // no progress lines

  PackageRequest package;

  // A training run of the finished bundle makes its class-data archive.
  bool archive = false;
  std::vector<std::string> archiveArguments;        // the training run's only
  std::optional<std::chrono::seconds> archiveTime;  // then it is ended
};

}  // namespace make_bundle
