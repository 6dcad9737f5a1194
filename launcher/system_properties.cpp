/*
 * Describes the user's surroundings to the Java application as "-D" options appended to
 * state.systemArguments. Two tables drive most of it: one row per standard folder and one per
 * modifier key, each turned into an option by a function in detail. The folder pass comes first
 * because the user's Library path it returns feeds the sandbox test. A folder, home or keyboard
 * state that cannot be found leaves its option out, while the sandbox and dark-mode options are
 * present on every launch.
 */
#include "system_properties.hpp"

#include <utility>

#include "platform/format.hpp"
#include "platform/modifier_flags.hpp"
#include "platform/paths.hpp"
#include "platform/system_info.hpp"
#include "platform/user_defaults.hpp"
#include "system_properties_detail.hpp"

namespace {

// The name becomes the Java property's name unchanged, so renaming a row changes what the
// application has to ask for.
struct DirectoryRow {
  const char* name;
  platform::SearchPathDirectory directory;
  platform::SearchPathDomainMask domainMask;
};

// The "System" rows ask the local domain: that is where machine-wide folders
// live, the system domain belongs to the OS itself.
constexpr DirectoryRow kDirectoryRows[] = {
    {"LibraryDirectory", platform::NSLibraryDirectory, platform::NSUserDomainMask},
    {"DocumentsDirectory", platform::NSDocumentDirectory, platform::NSUserDomainMask},
    {"ApplicationSupportDirectory", platform::NSApplicationSupportDirectory, platform::NSUserDomainMask},
    {"CachesDirectory", platform::NSCachesDirectory, platform::NSUserDomainMask},
    {"ApplicationDirectory", platform::NSApplicationDirectory, platform::NSUserDomainMask},
    {"AutosavedInformationDirectory", platform::NSAutosavedInformationDirectory, platform::NSUserDomainMask},
    {"DesktopDirectory", platform::NSDesktopDirectory, platform::NSUserDomainMask},
    {"DownloadsDirectory", platform::NSDownloadsDirectory, platform::NSUserDomainMask},
    {"MoviesDirectory", platform::NSMoviesDirectory, platform::NSUserDomainMask},
    {"MusicDirectory", platform::NSMusicDirectory, platform::NSUserDomainMask},
    {"PicturesDirectory", platform::NSPicturesDirectory, platform::NSUserDomainMask},
    {"SharedPublicDirectory", platform::NSSharedPublicDirectory, platform::NSUserDomainMask},
    {"SystemLibraryDirectory", platform::NSLibraryDirectory, platform::NSLocalDomainMask},
    {"SystemApplicationSupportDirectory", platform::NSApplicationSupportDirectory, platform::NSLocalDomainMask},
    {"SystemCachesDirectory", platform::NSCachesDirectory, platform::NSLocalDomainMask},
    {"SystemApplicationDirectory", platform::NSApplicationDirectory, platform::NSLocalDomainMask},
    {"SystemUserDirectory", platform::NSUserDirectory, platform::NSLocalDomainMask},
};

// Each mask is tested against flags already reduced to the device-independent bits, so a row for a
// bit outside them would read "false" on every launch.
struct ModifierRow {
  const char* name;
  std::uint64_t mask;
};

constexpr ModifierRow kModifierRows[] = {
    {"LaunchModifierFlagCapsLock", platform::NSEventModifierFlagCapsLock},
    {"LaunchModifierFlagShift", platform::NSEventModifierFlagShift},
    {"LaunchModifierFlagControl", platform::NSEventModifierFlagControl},
    {"LaunchModifierFlagOption", platform::NSEventModifierFlagOption},
    {"LaunchModifierFlagCommand", platform::NSEventModifierFlagCommand},
    {"LaunchModifierFlagNumericPad", platform::NSEventModifierFlagNumericPad},
    {"LaunchModifierFlagHelp", platform::NSEventModifierFlagHelp},
    {"LaunchModifierFlagFunction", platform::NSEventModifierFlagFunction},
};

const char* boolText(bool value) { return value ? "true" : "false"; }

// Returns the path of the first row, the user's Library folder.
std::optional<std::string> addDirectories(std::vector<std::string>& systemArguments) {
  std::optional<std::string> userLibraryPath;
  for (const DirectoryRow& row : kDirectoryRows) {
    auto path = detail::addDirectoryToSystemArguments(row.directory, row.domainMask, row.name, systemArguments);
    // Recognises the row by its position, not its name: LibraryDirectory must stay first in the
    // table, or the sandbox test would look in another folder. The path is empty when the search
    // found none.
    if (&row == &kDirectoryRows[0]) userLibraryPath = std::move(path);
  }
  return userLibraryPath;
}

// Takes the home from the password database, so a changed HOME variable does not alter the
// property.
void addUserHome(std::vector<std::string>& systemArguments) {
  if (const auto home = platform::passwordDatabaseHome()) {
    systemArguments.push_back(platform::format("-DUserHome=%s", *home));
  }
}

// Being inside a container settles it at once. Otherwise the Library path is needed, and without
// one the answer is false.
bool sandboxEnabled(const std::optional<std::string>& userLibraryPath) {
  if (platform::insideSandboxContainer()) return true;
  return userLibraryPath && platform::fileKind(platform::appendPathComponent(*userLibraryPath, "Containers")) ==
                                platform::FileKind::directory;
}

bool darkMode(const BundleConfiguration& bundle) {
  // The comparison is exact: a missing setting, which is how macOS stores the light appearance,
  // gives false, and so does any other text.
  return platform::UserDefaults(bundle.identifier()).string("AppleInterfaceStyle") == "Dark";
}

void addModifierKeys(std::vector<std::string>& systemArguments) {
  const auto current = platform::currentModifierFlags();
  // With no keyboard state to read, the whole group is left out, so the application can tell "not
  // known" from "not held", which would be "false".
  if (!current) return;
  // Drops the bits that depend on the device, so the number is the same for the left and the right
  // key. With AppKit's values, Shift (131072) and Command (1048576) held together give 1179648.
  const std::uint64_t flags = *current & platform::NSEventModifierFlagDeviceIndependentFlagsMask;
  systemArguments.push_back(platform::format("-DLaunchModifierFlags=%lu", flags));
  for (const ModifierRow& row : kModifierRows) {
    detail::addModifierFlagToSystemArguments(row.mask, row.name, flags, systemArguments);
  }
}

}  // namespace

namespace detail {

std::optional<std::string> addDirectoryToSystemArguments(platform::SearchPathDirectory directory,
                                                         platform::SearchPathDomainMask domainMask,
                                                         const std::string& name,
                                                         std::vector<std::string>& systemArguments) {
  // The final true asks for a leading tilde to be expanded, since Java would take "~" in a
  // property literally.
  const auto paths = platform::searchPathForDirectoriesInDomains(directory, domainMask, true);
  if (paths.empty()) return std::nullopt;
  // Only the first match is used. The path needs no quoting, as each option is its own element:
  // "-DLibraryDirectory=/Users/me/Library" would work just as well with spaces in it.
  systemArguments.push_back("-D" + name + "=" + paths.front());
  return paths.front();
}

void addModifierFlagToSystemArguments(std::uint64_t mask, const std::string& name, std::uint64_t flags,
                                      std::vector<std::string>& systemArguments) {
  // One shared bit is enough for "true", so a mask of several bits would mean any of those keys,
  // not all of them together.
  systemArguments.push_back("-D" + name + "=" + boolText((flags & mask) != 0));
}

}  // namespace detail

void addSystemProperties(LaunchState& state) {
  std::vector<std::string>& arguments = state.systemArguments;
  // Keep this ahead of the sandbox line, which needs the returned path.
  const auto userLibraryPath = addDirectories(arguments);
  addUserHome(arguments);
  arguments.push_back(platform::format("-DSandboxEnabled=%@", boolText(sandboxEnabled(userLibraryPath))));
  arguments.push_back(platform::format("-DDarkMode=%s", boolText(darkMode(state.bundle))));
  addModifierKeys(arguments);
}
