/*
 * Builds an application bundle on disk for the launcher's tests. Files are written or copied at
 * once, but the keys of Info.plist are only collected in memory until writeInfo writes them all.
 * The keys stay afterwards, so a test can change one and call writeInfo again.
 */
#include "bundle_builder.hpp"

#include "artefacts.hpp"
#include "support/files.hpp"

namespace e2e {

namespace fs = std::filesystem;
using test_support::plistBytes;
using test_support::PlistValue;
using test_support::writeBytes;

BundleBuilder::BundleBuilder(const fs::path& bundlePath) : path_(bundlePath) {
  fs::create_directories(path_ / "Contents/MacOS");
  fs::copy_file(launcherBinary(), executable(), fs::copy_options::overwrite_existing);
}

BundleBuilder& BundleBuilder::set(const std::string& key, PlistValue value) {
  // Keeps each key unique; a key that is set again moves to the end of the list.
  remove(key);
  entries_.emplace_back(key, std::move(value));
  return *this;
}

BundleBuilder& BundleBuilder::remove(const std::string& key) {
  std::erase_if(entries_, [&](const auto& entry) { return entry.first == key; });
  return *this;
}

BundleBuilder& BundleBuilder::writeInfo(bool binary) { return writeRawInfo(plistBytes(entries_, binary)); }

BundleBuilder& BundleBuilder::writeRawInfo(const std::string& bytes) {
  writeBytes(path_ / "Contents/Info.plist", bytes);
  return *this;
}

BundleBuilder& BundleBuilder::writeFile(const std::string& relativePath, const std::string& bytes, bool executable) {
  const fs::path target = path_ / relativePath;
  writeBytes(target, bytes);
  if (executable) {
    // Adds to the permissions the file has; without the add option these bits would replace them
    // and the file could not be read.
    fs::permissions(target, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
  }
  return *this;
}

BundleBuilder& BundleBuilder::addStubRuntime(const std::string& runtime, const std::string& subdirectory) {
  const fs::path folder = path_ / "Contents/PlugIns" / runtime / subdirectory;
  fs::create_directories(folder);
  // Overwriting lets a test add the same runtime twice without an exception.
  fs::copy_file(stubJliLibrary(), folder / "libjli.so", fs::copy_options::overwrite_existing);
  return *this;
}

BundleBuilder& BundleBuilder::addJavaHome() {
  fs::copy_file(javaHomeBinary(), path_ / "Contents/MacOS/java_home", fs::copy_options::overwrite_existing);
  return *this;
}

fs::path BundleBuilder::executable() const { return path_ / "Contents/MacOS/launcher"; }

}  // namespace e2e
