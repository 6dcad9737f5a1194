#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "info_keys.hpp"
#include "platform/bundle.hpp"
#include "platform/plist.hpp"

// The main bundle and what its Info.plist configures. Each accessor reads the
// dictionary when called, so a value of the wrong type stops the launch at
// the step that needs it.
class BundleConfiguration {
 public:
  // Implicit: the configuration is the bundle, read through its keys.
  BundleConfiguration(platform::Bundle bundle) : bundle_(std::move(bundle)) {}

  [[nodiscard]] const std::string& path() const { return bundle_.path(); }
  [[nodiscard]] std::string pluginsPath() const { return bundle_.pluginsPath(); }
  [[nodiscard]] std::string localizedString(const std::string& key) const { return bundle_.localizedString(key); }

  [[nodiscard]] std::optional<std::string> name() const;
  [[nodiscard]] std::optional<std::string> workingDirectory() const;
  [[nodiscard]] bool runsPrivileged() const;
  [[nodiscard]] std::optional<std::string> runtimeName() const;
  [[nodiscard]] std::optional<std::string> versionText() const;
  [[nodiscard]] std::optional<std::string> maximumVersionText() const;
  [[nodiscard]] bool jrePreferred() const;
  [[nodiscard]] bool jdkPreferred() const;
  // On whenever the key is there, whatever its value.
  [[nodiscard]] bool jnlpMode() const;
  [[nodiscard]] std::optional<std::string> jnlpFile() const;
  [[nodiscard]] std::vector<std::string> jvmOptions() const;
  [[nodiscard]] std::optional<platform::StringPairs> defaultOptions() const;
  // Only names what the user may add to a launch, so a value of the wrong
  // type counts as absent: no overrides, no defaults domain of its own.
  [[nodiscard]] std::optional<std::string> identifier() const;
  [[nodiscard]] std::vector<std::string> jvmArguments() const;
  [[nodiscard]] std::optional<std::string> jarLauncher() const;
  [[nodiscard]] std::optional<std::string> mainClassName() const;
  [[nodiscard]] std::optional<std::vector<std::string>> classPath() const;
  [[nodiscard]] bool ignoresProcessSerialNumbers() const;
  // make-bundle's record of its start-up archive. A value of another type is
  // a record that no archive matches.
  [[nodiscard]] std::optional<platform::StringPairs> startupArchiveRecord() const;

 private:
  [[nodiscard]] const platform::PlistDictionary& info() const { return bundle_.infoDictionary(); }

  platform::Bundle bundle_;
};
