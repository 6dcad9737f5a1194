/*
 * Reads the launcher's settings from the bundle's Info.plist. Each accessor passes its key through
 * keyOf, which checks name and type against kInfoKeys during compilation, and then asks the
 * dictionary for the value or for the key's presence. An absent key reaches the caller as an empty
 * optional, unless the accessor settles on false or an empty list.
 */
#include "bundle_configuration.hpp"

namespace {

// The key's name, checked against the type the accessor reads it as.
consteval const char* keyOf(std::string_view name, InfoValueType type) {
  for (const InfoKey& key : kInfoKeys) {
    // The length is dropped here, so the names in the table must end in a null character, as
    // string literals do.
    if (key.name == name && key.type == type) return key.name.data();
  }
  // A consteval call that reaches a throw does not compile, so a misspelt key or a wrong type
  // stops the build instead of a launch.
  throw "not a key of this type in kInfoKeys";
}

}  // namespace

std::optional<std::string> BundleConfiguration::name() const {
  return info().string(keyOf(bundle_layout::kName, InfoValueType::string));
}

std::optional<std::string> BundleConfiguration::workingDirectory() const {
  return info().string(keyOf(bundle_layout::kWorkingDirectory, InfoValueType::string));
}

bool BundleConfiguration::runsPrivileged() const {
  // Presence alone counts: a key whose value is false still turns this on.
  return info().contains(keyOf(bundle_layout::kRunPrivileged, InfoValueType::any));
}

std::optional<std::string> BundleConfiguration::runtimeName() const {
  return info().string(keyOf(bundle_layout::kRuntime, InfoValueType::string));
}

std::optional<std::string> BundleConfiguration::versionText() const {
  return info().string(keyOf(bundle_layout::kJvmVersion, InfoValueType::string));
}

std::optional<std::string> BundleConfiguration::maximumVersionText() const {
  return info().string(keyOf(bundle_layout::kMaximumVersion, InfoValueType::string));
}

bool BundleConfiguration::jrePreferred() const {
  return info().boolean(keyOf(bundle_layout::kJrePreferred, InfoValueType::boolean)).value_or(false);
}

bool BundleConfiguration::jdkPreferred() const {
  return info().boolean(keyOf(bundle_layout::kJdkPreferred, InfoValueType::boolean)).value_or(false);
}

bool BundleConfiguration::jnlpMode() const {
  return info().contains(keyOf(bundle_layout::kJnlpLauncher, InfoValueType::string));
}

std::optional<std::string> BundleConfiguration::jnlpFile() const {
  // Reads the value of the key that jnlpMode only looks for, so a value that is not a string turns
  // the mode on there but fails here.
  return info().string(keyOf(bundle_layout::kJnlpLauncher, InfoValueType::string));
}

std::vector<std::string> BundleConfiguration::jvmOptions() const {
  return info()
      .stringArray(keyOf(bundle_layout::kJvmOptions, InfoValueType::stringArray))
      .value_or(std::vector<std::string>{});
}

std::optional<platform::StringPairs> BundleConfiguration::defaultOptions() const {
  return info().stringDictionary(keyOf(bundle_layout::kDefaultOptions, InfoValueType::stringDictionary));
}

std::optional<std::string> BundleConfiguration::identifier() const {
  // The accessor is handed over as a member pointer, so that lenient can run it and turn a wrong
  // type into an empty optional.
  return info().lenient(&platform::PlistDictionary::string, keyOf(bundle_layout::kIdentifier, InfoValueType::string));
}

std::vector<std::string> BundleConfiguration::jvmArguments() const {
  return info()
      .stringArray(keyOf(bundle_layout::kArguments, InfoValueType::stringArray))
      .value_or(std::vector<std::string>{});
}

std::optional<std::string> BundleConfiguration::jarLauncher() const {
  return info().string(keyOf(bundle_layout::kJarLauncher, InfoValueType::string));
}

std::optional<std::string> BundleConfiguration::mainClassName() const {
  return info().string(keyOf(bundle_layout::kMainClassName, InfoValueType::string));
}

std::optional<std::vector<std::string>> BundleConfiguration::classPath() const {
  // Stays optional because chooseLaunchMode treats the two cases differently: an absent key makes
  // it list the jars of the Java folder, an empty array adds no entries.
  return info().stringArray(keyOf(bundle_layout::kClassPath, InfoValueType::stringArray));
}

bool BundleConfiguration::ignoresProcessSerialNumbers() const {
  return info().boolean(keyOf(bundle_layout::kIgnorePsn, InfoValueType::boolean)).value_or(false);
}

std::optional<platform::StringPairs> BundleConfiguration::startupArchiveRecord() const {
  const char* key = keyOf("StartupArchive", InfoValueType::stringDictionary);
  // Tested first to keep two cases apart: no key gives nullopt, a key with a value of another type
  // an empty record.
  if (!info().contains(key)) return std::nullopt;
  return info().lenient(&platform::PlistDictionary::stringDictionary, key).value_or(platform::StringPairs{});
}
