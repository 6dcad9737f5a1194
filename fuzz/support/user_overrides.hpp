#pragma once

#include <cstddef>
#include <filesystem>

#include "bundle_configuration.hpp"
#include "fuzz_support.hpp"

namespace fuzz {

// Where the launcher looks for the user's overrides of default options: a
// bundle with the identifier alpha.beta.Gamma and kBundleDefaultOptions
// entries in JVMDefaultOptions, and HOME in a scratch folder, with
// XDG_CONFIG_HOME unset so that ~/.config is there too.
class UserOverrides {
 public:
  static constexpr std::size_t kBundleDefaultOptions = 2;

  UserOverrides();

  [[nodiscard]] const std::filesystem::path& home() const { return folder_.path(); }
  [[nodiscard]] const BundleConfiguration& bundle() const { return bundle_; }

 private:
  ScratchFolder folder_;
  BundleFiles files_{folder_.path()};
  BundleConfiguration bundle_;
};

}  // namespace fuzz
