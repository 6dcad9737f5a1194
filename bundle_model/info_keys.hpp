#pragma once

#include <array>
#include <string_view>

#include "bundle_layout.hpp"

// The type an Info.plist key must have. A value of another type ends the
// launch with an error naming the key, unless its accessor says otherwise;
// for "any" only the key's presence counts.
enum class InfoValueType { string, boolean, stringArray, stringDictionary, any };

struct InfoKey {
  std::string_view name;
  InfoValueType type;
  std::string_view effect;  // one line for the table in docs/info-plist.md
};

// Every Info.plist key the launcher reads, in the order the launch first
// reads them.
inline constexpr std::array kInfoKeys{
    InfoKey{bundle_layout::kName, InfoValueType::string, "the application's name in the log"},
    InfoKey{bundle_layout::kWorkingDirectory, InfoValueType::string,
            "the folder to start in; default: the user's home"},
    InfoKey{bundle_layout::kRunPrivileged, InfoValueType::any, "present: relaunch with administrator rights"},
    InfoKey{bundle_layout::kRuntime, InfoValueType::string, "the runtime's folder in Contents/PlugIns"},
    InfoKey{bundle_layout::kJvmVersion, InfoValueType::string,
            "the Java version an installed runtime must have; a range `17..21` also caps it"},
    InfoKey{bundle_layout::kJrePreferred, InfoValueType::boolean,
            "search the Java browser plug-in's JRE only, which only macOS has"},
    InfoKey{bundle_layout::kJdkPreferred, InfoValueType::boolean, "search installed JDKs only"},
    InfoKey{bundle_layout::kJnlpLauncher, InfoValueType::string, "the JNLP file to start with Java Web Start"},
    InfoKey{bundle_layout::kMaximumVersion, InfoValueType::string,
            "the newest major Java version an installed runtime may have"},
    InfoKey{bundle_layout::kJvmOptions, InfoValueType::stringArray, "options for the JVM"},
    InfoKey{bundle_layout::kDefaultOptions, InfoValueType::stringDictionary,
            "options for the JVM that users can override"},
    InfoKey{bundle_layout::kIdentifier, InfoValueType::string,
            "names the user's overrides and defaults domain; another type counts as absent"},
    InfoKey{bundle_layout::kArguments, InfoValueType::stringArray, "arguments after the main class"},
    InfoKey{bundle_layout::kJarLauncher, InfoValueType::string, "the jar in Contents/Java to start"},
    InfoKey{bundle_layout::kMainClassName, InfoValueType::string, "the main class, or module/class"},
    InfoKey{bundle_layout::kClassPath, InfoValueType::stringArray,
            "the class path; default: the jars in Contents/Java"},
    InfoKey{bundle_layout::kIgnorePsn, InfoValueType::boolean, "leave out process serial number arguments"},
    InfoKey{"StartupArchive", InfoValueType::stringDictionary,
            "what the start-up archive was made from; without a match the launch leaves the archive out"},
};
