// The null flavour: every function a flavour's layers define, by the
// interface header that declares it (and the shared layer's own headers of
// what it asks), each answering that the service is unsupported. It is the
// checklist of a new flavour: the layers it picks (platform/flavours/) must
// define all of these, and the release-file reader's two in
// unsupported_files.cpp, which java_home links alone. The null build links
// the launcher and the bridge library against it, so that none is missing.
// Where the interface's own answer is a "no" (no display, no window
// tabbing, no file panel) it is given; the alert and the log still write
// standard error, so that a failure is seen. No string object can be made,
// so the functions that take one are never reached with one.

#include "unsupported.hpp"

#include <cerrno>
#include <cstdio>

#include "injected_answers.hpp"
#include "platform/alert.hpp"
#include "platform/autorelease_pool.hpp"
#include "platform/call_stack.hpp"
#include "platform/deferred_signals.hpp"
#include "platform/dynamic_library.hpp"
#include "platform/environment.hpp"
#include "platform/exception.hpp"
#include "platform/file_copy.hpp"
#include "platform/file_fingerprint.hpp"
#include "platform/file_lock.hpp"
#include "platform/file_moves.hpp"
#include "platform/file_panel.hpp"
#include "platform/file_status.hpp"
#include "platform/file_write.hpp"
#include "platform/full_screen.hpp"
#include "platform/java_preferences.hpp"
#include "platform/library_path.hpp"
#include "platform/modifier_flags.hpp"
#include "platform/paths.hpp"
#include "platform/plist.hpp"
#include "platform/privileges.hpp"
#include "platform/process.hpp"
#include "platform/process_windows.hpp"
#include "platform/readable_file.hpp"
#include "platform/standard_folders.hpp"
#include "platform/string.hpp"
#include "platform/strings_table.hpp"
#include "platform/system_info.hpp"
#include "platform/system_log.hpp"
#include "platform/temporary_file.hpp"
#include "platform/ui_thread.hpp"
#include "platform/user_defaults.hpp"
#include "platform/window_tabbing.hpp"
#include "running_system.hpp"
#include "user_defaults_domains.hpp"

namespace platform {

using detail::unsupported;

void detail::unsupported(const std::string& service) {
  throw Exception("UnsupportedPlatformService", service + " is not supported: the platform has no back end");
}

namespace {

void writeStandardError(const std::string& line) {
  std::fputs((line + "\n").c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

// alert.hpp
void showCriticalAlert(const std::string& message) { writeStandardError(message); }

// autorelease_pool.hpp: a scope with nothing to release.
AutoreleasePool::AutoreleasePool() : scope_(0) {}
AutoreleasePool::~AutoreleasePool() = default;
void AutoreleasePool::add(NSString* /*object*/) { unsupported("the string object"); }

// call_stack.hpp
std::vector<std::string> callStackSymbols() { unsupported("the call stack"); }
std::string arrayDescription(const std::vector<std::string>& /*elements*/) { unsupported("an array's description"); }

// deferred_signals.hpp
DeferredSignals::DeferredSignals() = default;
DeferredSignals::~DeferredSignals() = default;
DeferredSignals::Outcome DeferredSignals::run(const std::function<void()>& /*work*/) const {
  unsupported("running work apart");
}
void DeferredSignals::forgetPending() const {}
int endBySignal(int /*signal*/) { unsupported("ending by a signal"); }

// dynamic_library.hpp
std::optional<DynamicLibrary> DynamicLibrary::open(const std::string& /*path*/, Binding /*binding*/) {
  unsupported("loading a library");
}
void* DynamicLibrary::symbol(const char* /*name*/) const { unsupported("a library's symbol"); }
// Read as the launcher's statics are made, before an error could reach the
// user: no name, and loading is what fails.
const char* runtimeLibraryName() { return ""; }
std::optional<std::string> browserPluginRuntimeHome() { unsupported("the browser plug-in's runtime"); }

// environment.hpp (environmentVariable is in unsupported_files.cpp)
std::vector<std::pair<std::string, std::string>> environmentVariables() { unsupported("the environment"); }
void setEnvironmentVariables(const std::vector<std::pair<std::string, std::string>>& /*variables*/) {
  unsupported("setting the environment");
}

// file_copy.hpp, file_lock.hpp, file_moves.hpp, file_write.hpp and
// readable_file.hpp: the system's own "not implemented".
int copyRegularFile(const std::string& /*from*/, const std::string& /*to*/) { return ENOSYS; }
FileLock::FileLock(std::string /*path*/) : failure_(Failure::open), error_(ENOSYS) {}
FileLock::~FileLock() = default;
FileLock::FileLock(FileLock&& other) noexcept : failure_(other.failure_), error_(other.error_) {}
int renameWithoutReplacing(const std::string& /*from*/, const std::string& /*to*/) { return ENOSYS; }
int exchangePaths(const std::string& /*first*/, const std::string& /*second*/) { return ENOSYS; }
int writeFile(const std::string& /*path*/, std::string_view /*bytes*/, unsigned /*mode*/) { return ENOSYS; }
ReadableFile::ReadableFile(const std::string& /*path*/) : error_(ENOSYS) {}
ReadableFile::~ReadableFile() = default;
ReadableFile::ReadableFile(ReadableFile&& other) noexcept : error_(other.error_) {}
int ReadableFile::read(std::uint64_t /*offset*/, char* /*bytes*/, std::size_t /*length*/, std::size_t& count) const {
  count = 0;
  return ENOSYS;
}

// file_status.hpp: no file can be asked about.
std::optional<FileStatus> fileStatus(const std::string& /*path*/, bool /*followLinks*/) { return std::nullopt; }
bool mayExecute(const std::string& /*path*/) { return false; }
unsigned effectiveUserId() { unsupported("the effective user"); }

// file_fingerprint.hpp
std::optional<FileDigest> regularFileDigest(const std::string& /*path*/, std::uint64_t /*limit*/) {
  unsupported("a file's digest");
}
std::optional<FileStamp> regularFileStamp(const std::string& /*path*/) { unsupported("a file's stamp"); }

// file_panel.hpp: the interface's own way of saying there is none.
std::optional<std::string> whyNoFilePanel() {
  if (detail::injectedFilePanel() != nullptr) return std::nullopt;
  return "no file panel: the platform has no back end";
}
std::optional<std::string> runFilePanel(const FilePanelOptions& options) {
  if (const detail::FilePanelStandIn standIn = detail::injectedFilePanel()) return standIn(options);
  unsupported("the file panel");
}

// full_screen.hpp
bool processHasFullScreenWindow() { unsupported("the windows' state"); }

// java_preferences.hpp (javaPreferencesFolderName is shared/)
std::optional<StringPairs> readJavaUserPreferences(const std::string& /*nodePath*/) {
  unsupported("the Java preferences");
}

// library_path.hpp
void removeJavaVirtualMachinesFromLibraryPath() { unsupported("the loader path"); }

// modifier_flags.hpp: no display, no answer.
std::optional<std::uint64_t> currentModifierFlags() { return std::nullopt; }

// paths.hpp (the path arithmetic is shared/)
FileKind fileKind(const std::string& /*path*/) { unsupported("a file's kind"); }
std::optional<std::string> resolvedPath(const std::string& /*path*/) { unsupported("resolving a path"); }
std::string homeDirectory() { unsupported("the home folder"); }
std::string temporaryDirectory() { unsupported("the temporary folder"); }
std::string executablePath() { unsupported("the executable's path"); }
bool changeDirectory(const std::string& /*path*/) { unsupported("changing the working folder"); }
std::optional<std::vector<std::string>> listDirectory(const std::string& /*path*/) { unsupported("listing a folder"); }

// plist.hpp: an empty dictionary is one; reading one is the service.
PlistDictionary::PlistDictionary() = default;
PlistDictionary PlistDictionary::fromFile(const std::string& /*path*/) { unsupported("reading a property list"); }
std::optional<PlistDictionary> PlistDictionary::fromBytes(const std::string& /*bytes*/, std::string /*origin*/) {
  unsupported("reading a property list");
}
bool PlistDictionary::contains(const std::string& /*key*/) const { return false; }
std::optional<std::string> PlistDictionary::string(const std::string& /*key*/) const { return std::nullopt; }
std::optional<bool> PlistDictionary::boolean(const std::string& /*key*/) const { return std::nullopt; }
std::optional<std::vector<std::string>> PlistDictionary::stringArray(const std::string& /*key*/) const {
  return std::nullopt;
}
std::optional<StringPairs> PlistDictionary::stringDictionary(const std::string& /*key*/) const { return std::nullopt; }
std::optional<PlistDictionary> PlistDictionary::dictionary(const std::string& /*key*/) const { return std::nullopt; }
StringPairs PlistDictionary::stringEntries() const { return {}; }

// privileges.hpp (shellCommandLine is shared/)
unsigned realUserId() { unsupported("the real user"); }
std::vector<std::string> administratorLaunchCommand(const std::string& /*executablePath*/,
                                                    const std::vector<std::string>& /*arguments*/) {
  unsupported("running as administrator");
}
bool runAdministratorCommand(const std::vector<std::string>& /*command*/) { unsupported("running as administrator"); }

// process.hpp
ProcessOutput runProcess(const std::string& /*program*/, const std::vector<std::string>& /*arguments*/,
                         const ProcessLimits& /*limits*/, OutputDecoding /*decoding*/) {
  unsupported("running a program");
}
RunResult runProgram(const std::string& /*program*/, const std::vector<std::string>& /*arguments*/,
                     const RunSettings& /*settings*/) {
  unsupported("running a program");
}

// process_windows.hpp: no display, no windows.
std::vector<ProcessWindow> processWindows(int /*pid*/) { return {}; }

// standard_folders.hpp
std::vector<std::string> searchPathForDirectoriesInDomains(SearchPathDirectory /*directory*/,
                                                           SearchPathDomainMask /*domainMask*/, bool /*expandTilde*/) {
  unsupported("the standard folders");
}

// string.hpp
NSString* stringWithCharacters(const char16_t* /*characters*/, std::size_t /*length*/) {
  unsupported("the string object");
}
std::size_t length(const NSString* /*string*/) noexcept { return 0; }
void getCharacters(const NSString* /*string*/, char16_t* /*buffer*/, StringRange /*range*/) {
  unsupported("the string object");
}
OwnedString precomposedStringWithCanonicalMapping(NSString* /*string*/) { unsupported("the string object"); }
std::string fileSystemRepresentation(const NSString* /*string*/) { unsupported("the string object"); }
NSString* retain(NSString* string) noexcept { return string; }
void release(NSString* /*string*/) noexcept {}
NSString* autorelease(NSString* /*string*/) { unsupported("the string object"); }
std::size_t retainCount(const NSString* /*string*/) noexcept { return 0; }
OwnedString OwnedString::withCharacters(std::u16string_view /*text*/) { unsupported("the string object"); }
OwnedString OwnedString::withFileSystemRepresentation(std::string_view /*bytes*/) { unsupported("the string object"); }

// strings_table.hpp (the tables' parser is shared/)
std::vector<std::string> preferredLocalizations(const std::optional<std::string>& /*developmentRegion*/) {
  unsupported("the user's languages");
}

// system_info.hpp
std::optional<std::string> passwordDatabaseHome() { unsupported("the password database"); }
bool insideSandboxContainer() {
  if (const auto inside = detail::injectedInsideSandboxContainer()) return *inside;
  unsupported("the sandbox");
}
std::int64_t physicalMemory() {
  if (const auto bytes = detail::injectedPhysicalMemory()) return *bytes;
  unsupported("the physical memory");
}
bool standardOutputIsTerminal() { unsupported("the standard output's kind"); }

// system_log.hpp
void systemLog(const std::string& message) { writeStandardError(message); }

// system_version.hpp (the thresholds are shared/; running_system.hpp)
std::optional<OperatingSystemVersion> detail::runningOperatingSystemVersion() { unsupported("the system's version"); }

// temporary_file.hpp: no file is ever made, so none is there to use.
std::optional<TemporaryFile> TemporaryFile::create(const std::string& /*pathTemplate*/, int /*suffixLength*/,
                                                   int& /*error*/) {
  unsupported("a temporary file");
}
TemporaryFile::~TemporaryFile() = default;
TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept : path_(std::move(other.path_)) {}
std::optional<std::string> TemporaryFile::copyFrom(const std::string& /*sourcePath*/) {
  unsupported("a temporary file");
}
int TemporaryFile::setMode(unsigned /*mode*/) { unsupported("a temporary file"); }
int TemporaryFile::write(std::string_view /*bytes*/) { unsupported("a temporary file"); }
int TemporaryFile::close() { unsupported("a temporary file"); }
void TemporaryFile::remove() { unsupported("a temporary file"); }
std::optional<std::string> createTemporaryFolder(const std::string& /*pathTemplate*/, int& /*error*/) {
  unsupported("a temporary folder");
}

// ui_thread.hpp
class UiThread::Loop {};
UiThread::UiThread(Hooks /*hooks*/) { unsupported("the UI thread"); }
UiThread::~UiThread() = default;
void UiThread::dispatchAsync(Task /*task*/) { unsupported("the UI thread"); }
bool UiThread::isCurrent() const noexcept { return false; }

// user_defaults.hpp (the lookup is shared/; user_defaults_domains.hpp)
UserDefaults::UserDefaults(const std::optional<std::string>& /*bundleIdentifier*/) {
  unsupported("the user's defaults");
}
bool detail::desktopPrefersDarkTheme() { unsupported("the desktop's appearance"); }

// window_tabbing.hpp: no such feature; the switch is off.
void setAllowsAutomaticWindowTabbing(bool /*allows*/) noexcept {}
bool allowsAutomaticWindowTabbing() noexcept { return false; }

}  // namespace platform
