/*
 * Settles which Java runtime the launch uses and leaves its folder and its JLI_Launch function in
 * the launch state. A runtime named by the bundle is taken from the plug-ins folder and skips the
 * version search; otherwise the bundle's version settings become a request and a ceiling, and an
 * installed Java is searched for with them. Both ways then look for the launcher library in a
 * fixed list of subfolders and resolve the function from it. Failures on the way come back as
 * empty values and meet in one place, which picks the message, logs it and raises the launch
 * error.
 */
#include "runtime.hpp"

#include <algorithm>
#include <array>

#include "bundle_layout.hpp"
#include "java_search.hpp"
#include "java_version_text.hpp"
#include "launch_error.hpp"
#include "log.hpp"
#include "platform/dynamic_library.hpp"
#include "platform/paths.hpp"

namespace {

const char* const kLibraryName = platform::runtimeLibraryName();

// Rows 2 and 3 come in opposite orders for the two sources.
constexpr std::array<const char*, 4> kBundledCandidates = {"Contents/Home/jre/lib/jli", "Contents/Home/lib/jli",
                                                           "Contents/Home/jre/lib", "Contents/Home/lib"};
// These start at the Java home itself, while the bundled rows start at a runtime folder that holds
// Contents/Home.
constexpr std::array<const char*, 4> kInstalledCandidates = {"jre/lib/jli", "jre/lib", "lib/jli", "lib"};

// The first match wins, so the order of the candidates decides which library is loaded when a
// runtime has several.
std::optional<std::string> firstLibrary(const std::string& base, const std::array<const char*, 4>& candidates) {
  for (const char* subdirectory : candidates) {
    const auto path = platform::appendPathComponent(platform::appendPathComponent(base, subdirectory), kLibraryName);
    if (platform::fileKind(path) == platform::FileKind::regular) return path;
  }
  return std::nullopt;
}

// No path, a library that does not load and a missing symbol all give null, so the caller has a
// single failure to test. The pointer outlives the local library object because an opened library
// is never unloaded.
JLILaunchFunction resolveEntry(const std::optional<std::string>& libraryPath) {
  if (!libraryPath) return nullptr;
  const auto library = platform::DynamicLibrary::open(*libraryPath, platform::DynamicLibrary::Binding::lazy);
  if (!library) return nullptr;
  return library->function<std::remove_pointer_t<JLILaunchFunction>>("JLI_Launch");
}

// The bundle's wishes after conflicts are settled: at most one of the two preferences is still
// true.
struct VersionRequest {
  std::optional<std::string> versionText;
  bool jrePreferred = false;
  bool jdkPreferred = false;
  bool jnlpMode = false;
};

VersionRequest readVersionRequest(const BundleConfiguration& bundle) {
  VersionRequest request;
  request.versionText = bundle.versionText();
  request.jrePreferred = bundle.jrePreferred();
  request.jdkPreferred = bundle.jdkPreferred();
  if (request.jrePreferred && request.jdkPreferred) {
    Log("Specifying both JRE- and JDK-preferred means neither is preferred");
    request.jrePreferred = false;
    request.jdkPreferred = false;
  }
  request.jnlpMode = bundle.jnlpMode();
  if (request.jnlpMode) {
    // Web Start exists up to Java 8 only.
    std::int32_t version = 8;
    // The lower version wins: a major version of 17 becomes "1.8", while 7 becomes "1.7".
    if (request.versionText) version = std::min(extractMajorVersion(request.versionText), 8);
    request.versionText = platform::format("1.%i", version);
    Log("Will Require a JVM version '%i' due to JNLP restrictions", version);
  }
  return request;
}

// The floor used for checking ceilings and for the numbers in error messages; the search itself is
// handed the request's text instead.
std::int32_t requiredVersion(const VersionRequest& request) {
  return std::max(extractMajorVersion(request.versionText), kMinimumVersion);
}

// A ceiling the launcher cannot read, or one below the required version,
// would turn away every Java: the bundle's author hears of it at once. The
// end of a range in JVMVersion ("17..21") and JVMMaximumVersion both cap the
// search; the lower one wins.
std::optional<std::int32_t> readMaximumVersion(const BundleConfiguration& bundle, const VersionRequest& request) {
  const std::int32_t required = requiredVersion(request);
  const auto refuseBelowRequired = [&bundle, required](const char* message) {
    raiseLaunchError(
        platform::format(message, platform::appendPathComponent(bundle.path(), "Contents/Info.plist"), required));
  };
  // Read from the bundle rather than the request, whose text JNLP mode has replaced by a single
  // version without a range end.
  const auto rangeEnd = java_version_text::readJvmVersion(bundle.versionText()).maximum;
  std::optional<std::int32_t> maximum;
  if (const auto text = bundle.maximumVersionText()) {
    maximum = extractMajorVersion(text);
    // A ceiling equal to the required version passes, which admits exactly that one version.
    if (*maximum < required) {
      refuseBelowRequired("The value of \"JVMMaximumVersion\" in %@ must be a Java version of at least %i.");
    }
  }
  if (rangeEnd) {
    if (*rangeEnd < required) {
      refuseBelowRequired("The value of \"JVMVersion\" in %@ must end at a Java version of at least %i.");
    }
    // With a maximum of 19 and a range end of 21 this gives 19; without a maximum, value_or makes
    // it 21.
    maximum = std::min(maximum.value_or(*rangeEnd), *rangeEnd);
  }
  return maximum;
}

std::string failureMessage(const BundleConfiguration& bundle, const std::optional<std::string>& runtimeName,
                           const VersionRequest& request, std::optional<std::int32_t> maximumVersion) {
  // No version was compared for a runtime named by the bundle, so a message about versions would
  // mislead.
  if (runtimeName) return bundle.localizedString(bundle_layout::kRuntimeLoadError);
  if (maximumVersion) {
    const char* key =
        request.jdkPreferred ? bundle_layout::kJdkVersionRangeError : bundle_layout::kJavaVersionRangeError;
    return platform::format(bundle.localizedString(key), requiredVersion(request), *maximumVersion);
  }
  if (!request.versionText) return bundle.localizedString(bundle_layout::kRuntimeLoadError);
  const char* key = request.jdkPreferred ? bundle_layout::kJdkVersionError : bundle_layout::kJavaVersionError;
  return platform::format(bundle.localizedString(key), requiredVersion(request));
}

}  // namespace

void loadRuntime(LaunchState& state) {
  const auto runtimeName = state.bundle.runtimeName();
  const VersionRequest request = readVersionRequest(state.bundle);

  std::optional<std::string> libraryPath;
  std::optional<std::int32_t> maximumVersion;
  if (runtimeName) {
    // Set before the library is looked for, so the path is still there for the failure log when
    // none is found.
    state.runtimePath = platform::appendPathComponent(state.bundle.pluginsPath(), *runtimeName);
    libraryPath = firstLibrary(*state.runtimePath, kBundledCandidates);
    Log("Java Runtime (%@) Relative Path: '%@' (dylib: %@)", runtimeName, state.runtimePath, libraryPath);
  } else {
    maximumVersion = readMaximumVersion(state.bundle, request);
    state.runtimePath = findJavaDylib(request.versionText, maximumVersion, request.jrePreferred, request.jdkPreferred,
                                      request.jnlpMode);
    if (state.runtimePath) libraryPath = firstLibrary(*state.runtimePath, kInstalledCandidates);
    Log("Java Runtime Dylib Path: '%@'",
        libraryPath ? std::optional(convertRelativeFilePath(*libraryPath)) : std::nullopt);
  }
  Log("Launchpath: %s", libraryPath ? libraryPath->c_str() : nullptr);

  state.runtimeEntry = resolveEntry(libraryPath);
  if (state.runtimeEntry != nullptr) return;

  const std::string message = failureMessage(state.bundle, runtimeName, request, maximumVersion);
  Log("Error launching JVM Runtime (%@) Relative Path: '%@' (dylib: %@)\n  error: %@", runtimeName, state.runtimePath,
      libraryPath, message);
  raiseLaunchError(message);
}
