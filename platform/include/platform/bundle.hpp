#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/plist.hpp"

namespace platform {

// An application bundle: X/Contents/MacOS/exe gives the bundle X. An
// executable outside that shape has its own folder as bundle path and an
// empty info dictionary.
class Bundle {
 public:
  // The bundle of the running executable.
  static Bundle main();
  static Bundle forExecutable(const std::string& executablePath);

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] const PlistDictionary& infoDictionary() const { return info_; }
  [[nodiscard]] std::string pluginsPath() const;
  // CFBundleIdentifier; nothing when it is absent or not a string, so that
  // a malformed identifier only leaves the application without defaults of
  // its own and without per-user option overrides.
  [[nodiscard]] std::optional<std::string> identifier() const;
  // The text for key in the default strings table of the preferred
  // localization; the key itself when the table lacks it.
  [[nodiscard]] std::string localizedString(const std::string& key) const;

 private:
  Bundle(std::string path, PlistDictionary info);
  std::string path_;
  PlistDictionary info_;
  mutable std::shared_ptr<const std::map<std::string, std::string>> strings_;  // loaded on first use
};

}  // namespace platform
