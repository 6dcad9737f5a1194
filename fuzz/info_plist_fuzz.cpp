// Info.plist bytes, XML or binary, read as a launch reads them: the bundle's
// dictionary through every typed accessor of the launcher.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "bundle_configuration.hpp"
#include "fuzz_support.hpp"
#include "platform/bundle.hpp"
#include "platform/exception.hpp"

namespace {

// A value of the wrong type raises the launch error, which ends only the
// step that reads it.
template <typename Read>
void readTolerating(Read read) {
  try {
    read();
  } catch (const platform::Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder folder;
  static const fuzz::BundleFiles files(folder.path());
  files.infoPlist.replace({reinterpret_cast<const char*>(data), size});

  std::optional<BundleConfiguration> bundle;
  try {
    bundle.emplace(platform::Bundle::forExecutable(files.executable));
  } catch (const platform::Exception&) {
    return 0;  // not a dictionary plist: the launch ends with the error
  }
  readTolerating([&] { return bundle->name(); });
  readTolerating([&] { return bundle->workingDirectory(); });
  readTolerating([&] { return bundle->runsPrivileged(); });
  readTolerating([&] { return bundle->runtimeName(); });
  readTolerating([&] { return bundle->versionText(); });
  readTolerating([&] { return bundle->jrePreferred(); });
  readTolerating([&] { return bundle->jdkPreferred(); });
  readTolerating([&] { return bundle->jnlpMode(); });
  readTolerating([&] { return bundle->jnlpFile(); });
  readTolerating([&] { return bundle->jvmOptions(); });
  readTolerating([&] { return bundle->defaultOptions(); });
  readTolerating([&] { return bundle->identifier(); });
  readTolerating([&] { return bundle->jvmArguments(); });
  readTolerating([&] { return bundle->jarLauncher(); });
  readTolerating([&] { return bundle->mainClassName(); });
  readTolerating([&] { return bundle->classPath(); });
  readTolerating([&] { return bundle->ignoresProcessSerialNumbers(); });
  return 0;
}
