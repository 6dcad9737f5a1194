#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/plist_writer.hpp"

namespace e2e {

// An application bundle X.app with the real launcher in Contents/MacOS.
class BundleBuilder {
 public:
  explicit BundleBuilder(const std::filesystem::path& bundlePath);
  BundleBuilder& set(const std::string& key, test_support::PlistValue value);
  BundleBuilder& remove(const std::string& key);
  // Writes Contents/Info.plist (XML) from the keys set so far.
  BundleBuilder& writeInfo(bool binary = false);
  // Writes Contents/Info.plist with these exact bytes.
  BundleBuilder& writeRawInfo(const std::string& bytes);
  BundleBuilder& writeFile(const std::string& relativePath, const std::string& bytes, bool executable = false);
  // Puts the stub libjli.so at Contents/PlugIns/<runtime>/<subdirectory>/libjli.so.
  BundleBuilder& addStubRuntime(const std::string& runtime, const std::string& subdirectory);
  // Puts the built java_home beside the launcher.
  BundleBuilder& addJavaHome();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] std::filesystem::path executable() const;

 private:
  std::filesystem::path path_;
  std::vector<std::pair<std::string, test_support::PlistValue>> entries_;
};

}  // namespace e2e
