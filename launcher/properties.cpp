/*
 * Gathers facts about the machine and the user and turns them, with the configured texts, into
 * what the Java runtime receives. addSystemProperties appends "-D" entries to the state's
 * systemArguments; the Library path found by its first step also feeds the sandbox check, so the
 * folders come first. The other entry points stand on their own: they filter the program
 * arguments, put the bundle path into environment variables and turn heap percentages into
 * megabytes. A folder, home or key state that cannot be read adds no entry, and a heap option that
 * cannot be resolved stays as written.
 */
#include "properties.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/environment.hpp"
#include "platform/format.hpp"
#include "platform/modifier_flags.hpp"
#include "platform/paths.hpp"
#include "platform/system_info.hpp"
#include "platform/user_defaults.hpp"

namespace {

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

struct ModifierRow {
  const char* name;
  std::uint64_t mask;
};

// Each row yields true or false for one flag; the combined value goes out separately as
// LaunchModifierFlags.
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

constexpr const char* kAppRoot = "$APP_ROOT";
constexpr double kLowestHeapPercentage = 1.0;
constexpr double kHighestHeapPercentage = 200.0001;
constexpr double kBytesPerMegabyte = 1000000.0;

const char* boolText(bool value) { return value ? "true" : "false"; }

// Returns the path of the first row, the user's Library folder.
std::optional<std::string> addDirectories(std::vector<std::string>& systemArguments) {
  std::optional<std::string> userLibraryPath;
  for (const DirectoryRow& row : kDirectoryRows) {
    auto path = addDirectoryToSystemArguments(row.directory, row.domainMask, row.name, systemArguments);
    // sandboxEnabled looks for "Containers" in this path, so LibraryDirectory must stay the first
    // row of the table.
    if (&row == &kDirectoryRows[0]) userLibraryPath = std::move(path);
  }
  return userLibraryPath;
}

void addUserHome(std::vector<std::string>& systemArguments) {
  if (const auto home = platform::passwordDatabaseHome()) {
    systemArguments.push_back(platform::format("-DUserHome=%s", *home));
  }
}

// A container around this process settles it; otherwise a "Containers" folder in the user's
// Library counts. Without a Library path the answer is then false.
bool sandboxEnabled(const std::optional<std::string>& userLibraryPath) {
  if (platform::insideSandboxContainer()) return true;
  return userLibraryPath &&
         platform::fileKind(platform::appendPathComponent(*userLibraryPath, "Containers")) ==
             platform::FileKind::directory;
}

// macOS sets this key only for the dark appearance; a missing value compares unequal to "Dark" and
// gives false.
bool darkMode(const platform::Bundle& bundle) {
  return platform::UserDefaults(bundle.identifier()).string("AppleInterfaceStyle") == "Dark";
}

void addModifierKeys(std::vector<std::string>& systemArguments) {
  const auto current = platform::currentModifierFlags();
  // An unknown key state adds no properties at all, which a Java program can tell from keys that
  // are not pressed.
  if (!current) return;
  // Drops the device-dependent bits, so the number and the single flags below come from the same
  // masked value.
  const std::uint64_t flags = *current & platform::NSEventModifierFlagDeviceIndependentFlagsMask;
  systemArguments.push_back(platform::format("-DLaunchModifierFlags=%lu", flags));
  for (const ModifierRow& row : kModifierRows) {
    addModifierFlagToSystemArguments(row.mask, row.name, flags, systemArguments);
  }
}

// "-psn_", one digit, "_", one or more digits.
bool isProcessSerialNumber(const char* argument) {
  if (argument == nullptr) return false;
  const std::string_view text(argument);
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // Eight characters is the shortest match, "-psn_0_1". The check also keeps the indexes in range,
  // and without it all_of would accept an empty digit run.
  return text.size() >= 8 && text.starts_with("-psn_") && isDigit(text[5]) && text[6] == '_' &&
         std::all_of(text.begin() + 7, text.end(), isDigit);
}

// The leading decimal number of the text, as a leading-number parse reads
// it whatever the locale: white space skipped, the rest ignored, 0 without a
// number.
double leadingNumber(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\n\v\f\r");
  if (start == std::string_view::npos) return 0;
  text.remove_prefix(start);
  // from_chars takes no leading plus sign, so one is dropped. In "+-5" it stays, and the parse
  // fails and gives 0 instead of -5.
  if (text.starts_with('+') && !text.substr(1).starts_with('-')) text.remove_prefix(1);
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value out of range for a double also gives 0, which lies outside the accepted percentages.
  return result.ec == std::errc() ? value : 0;
}

}  // namespace

std::optional<std::string> addDirectoryToSystemArguments(platform::SearchPathDirectory directory,
                                                         platform::SearchPathDomainMask domainMask,
                                                         const std::string& name,
                                                         std::vector<std::string>& systemArguments) {
  const auto paths = platform::searchPathForDirectoriesInDomains(directory, domainMask, true);
  // Only the first path is used; without one, no property is added and the caller gets nothing.
  if (paths.empty()) return std::nullopt;
  systemArguments.push_back("-D" + name + "=" + paths.front());
  return paths.front();
}

void addModifierFlagToSystemArguments(std::uint64_t mask, const std::string& name, std::uint64_t flags,
                                      std::vector<std::string>& systemArguments) {
  systemArguments.push_back("-D" + name + "=" + boolText((flags & mask) != 0));
}

void addSystemProperties(LaunchState& state) {
  std::vector<std::string>& arguments = state.systemArguments;
  const auto userLibraryPath = addDirectories(arguments);
  addUserHome(arguments);
  arguments.push_back(platform::format("-DSandboxEnabled=%@", boolText(sandboxEnabled(userLibraryPath))));
  arguments.push_back(platform::format("-DDarkMode=%s", boolText(darkMode(state.bundle))));
  addModifierKeys(arguments);
}

void prepareProgramArguments(LaunchState& state, int argc, char** argv) {
  state.programArguments.clear();
  if (argv != nullptr && argc > 0) state.programArguments.assign(argv, argv + argc);
  if (state.bundle.infoDictionary().boolean("IgnorePSN").value_or(false)) {
    std::erase_if(state.programArguments, isProcessSerialNumber);
  }
}

void rewriteEnvironment(const std::string& bundlePath) {
  // Read whole first: setting a variable may move the environment.
  for (const auto& [name, value] : platform::environmentVariables()) {
    // Variables without the placeholder are not written again. With the bundle at
    // /Applications/Demo.app, "$APP_ROOT/data" becomes "/Applications/Demo.app/data".
    if (value.find(kAppRoot) == std::string::npos) continue;
    platform::setEnvironmentVariable(name, platform::replaceAll(value, kAppRoot, bundlePath));
  }
}

void resolveHeapPercentages(std::vector<std::string>& jvmOptions) {
  for (std::string& option : jvmOptions) {
    if (!option.starts_with("-Xmx") || !option.ends_with('%')) continue;
    // Cuts off the 4 characters of "-Xmx" and the closing "%": "-Xmx50%" has 7, so 2 remain.
    // "-Xmx%" leaves an empty text, which reads as 0 and is refused.
    const double percentage = leadingNumber(std::string_view(option).substr(4, option.size() - 5));
    // Written as a negated range so that a parsed "nan", for which both comparisons are false, is
    // refused too.
    if (!(percentage >= kLowestHeapPercentage && percentage <= kHighestHeapPercentage)) continue;
    const std::int64_t bytes = get_ram_size();
    // Without a known memory size the option stays as written instead of becoming "-Xmx0m".
    if (bytes <= 0) continue;
    // A megabyte here is 1000000 bytes and the result is rounded: 50% of 17179869184 bytes is
    // 8589.93, giving "-Xmx8590m".
    option = platform::format("-Xmx%0.0fm", percentage / 100.0 * static_cast<double>(bytes) / kBytesPerMegabyte);
  }
}

std::int64_t get_ram_size() { return platform::physicalMemory(); }
