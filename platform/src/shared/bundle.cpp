// On Linux the running executable's real path comes from /proc/self/exe;
// X/Contents/MacOS/exe gives the bundle X.

#include "platform/bundle.hpp"

#include <cstddef>
#include <utility>

#include "platform/exception.hpp"
#include "platform/paths.hpp"
#include "platform/strings_table.hpp"
#include "small_file.hpp"

namespace platform {

namespace {

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Far above any real table of launch messages.
constexpr std::size_t kStringsFileLimit = std::size_t{16} << 20U;

// The lookup serves error messages, so a development region of the wrong
// type is passed over instead of raising an error of its own.
std::optional<std::string> developmentRegion(const PlistDictionary& info) {
  return info.lenient(&PlistDictionary::string, "CFBundleDevelopmentRegion");
}

}  // namespace

Bundle::Bundle(std::string path, PlistDictionary info) : path_(std::move(path)), info_(std::move(info)) {}

Bundle Bundle::main() { return forExecutable(executablePath()); }

Bundle Bundle::forExecutable(const std::string& executablePath) {
  const std::string folder = parentOf(executablePath);
  const std::string contents = parentOf(folder);
  if (nameOf(folder) != "MacOS" || nameOf(contents) != "Contents") {
    return Bundle(folder, PlistDictionary());
  }
  std::string path = parentOf(contents);
  PlistDictionary info = PlistDictionary::fromFile(appendPathComponent(contents, "Info.plist"));
  return Bundle(std::move(path), std::move(info));
}

std::string Bundle::pluginsPath() const { return appendPathComponent(path_, "Contents/PlugIns"); }

std::optional<std::string> Bundle::identifier() const {
  return info_.lenient(&PlistDictionary::string, "CFBundleIdentifier");
}

std::string Bundle::localizedString(const std::string& key) const {
  if (!strings_) {
    std::map<std::string, std::string> table;
    const std::string resources = appendPathComponent(path_, "Contents/Resources");
    for (const std::string& language : preferredLocalizations(developmentRegion(info_))) {
      const std::string file = appendPathComponent(resources, language + ".lproj/Localizable.strings");
      // Missing, unreadable or too large gives no texts: the keys stand in.
      if (fileKind(file) == FileKind::regular) {
        table = parseStringsTable(detail::readSmallFile(file, kStringsFileLimit).value_or(std::string()));
        break;
      }
    }
    strings_ = std::make_shared<const std::map<std::string, std::string>>(std::move(table));
  }
  const auto found = strings_->find(key);
  return found != strings_->end() ? found->second : key;
}

}  // namespace platform
