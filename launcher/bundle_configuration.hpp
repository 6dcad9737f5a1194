#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/bundle.hpp"
#include "platform/plist.hpp"

// The type an Info.plist key must have. A value of another type ends the
// launch with an error naming the key, unless its accessor says otherwise;
// for "any" only the key's presence counts.
enum class InfoValueType { string, boolean, stringArray, stringDictionary, any };

struct InfoKey {
  std::string_view name;
  InfoValueType type;
  std::string_view effect;  // one line for the README's table
};

// Every Info.plist key the launcher reads, in the order the launch first
// reads them.
inline constexpr std::array kInfoKeys{
    InfoKey{"CFBundleName", InfoValueType::string, "the application's name in the log"},
    InfoKey{"WorkingDirectory", InfoValueType::string, "the folder to start in; default: the user's home"},
    InfoKey{"JVMRunPrivileged", InfoValueType::any, "present: relaunch with administrator rights"},
    InfoKey{"JVMRuntime", InfoValueType::string, "the runtime's folder in Contents/PlugIns"},
    InfoKey{"JVMVersion", InfoValueType::string, "the Java version an installed runtime must have"},
    InfoKey{"JREPreferred", InfoValueType::boolean, "search the plug-in JRE only"},
    InfoKey{"JDKPreferred", InfoValueType::boolean, "search installed JDKs only"},
    InfoKey{"JVMJNLPLauncher", InfoValueType::string, "the JNLP file to start with Java Web Start"},
    InfoKey{"JVMMaximumVersion", InfoValueType::string, "the newest major Java version an installed runtime may have"},
    InfoKey{"JVMOptions", InfoValueType::stringArray, "options for the JVM"},
    InfoKey{"JVMDefaultOptions", InfoValueType::stringDictionary, "options for the JVM that users can override"},
    InfoKey{"CFBundleIdentifier", InfoValueType::string,
            "names the user's overrides and defaults domain; another type counts as absent"},
    InfoKey{"JVMArguments", InfoValueType::stringArray, "arguments after the main class"},
    InfoKey{"JVMJARLauncher", InfoValueType::string, "the jar in Contents/Java to start"},
    InfoKey{"JVMMainClassName", InfoValueType::string, "the main class, or module/class"},
    InfoKey{"JVMClassPath", InfoValueType::stringArray, "the class path; default: the jars in Contents/Java"},
    InfoKey{"IgnorePSN", InfoValueType::boolean, "leave out process serial number arguments"},
    InfoKey{"StartupArchive", InfoValueType::stringDictionary,
            "what the start-up archive was made from; without a match the launch leaves the archive out"},
};

// The main bundle and what its Info.plist configures. Each accessor reads the
// dictionary when called, so a value of the wrong type stops the launch at
// the step that needs it.
class BundleConfiguration {
 public:
  // Implicit: the configuration is the bundle, read through its keys.
  BundleConfiguration(platform::Bundle bundle) : bundle_(std::move(bundle)) {}  // NOLINT(google-explicit-constructor)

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
