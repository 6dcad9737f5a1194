#pragma once

#include <optional>
#include <string>

#include "jvm_catalog.hpp"

namespace make_bundle {

// The installed runtimes a bundle without one of its own finds on this
// machine, as its launcher looks for them (its java_home, with the same
// version rule and places).
struct InstalledRuntimes {
  std::string allowed;                      // "Java 17 and later", "Java 17 to 21"
  bool capped = false;                      // a newest version is set
  std::optional<jvm_catalog::Home> chosen;  // the newest allowed: the one the bundle starts on
  // The oldest allowed, when it is of an older major version than the
  // chosen one: an application that fails on the newest may run on it.
  std::optional<jvm_catalog::Home> oldest;
};

// jvmVersion and jvmMaxVersion as the tool has checked them.
InstalledRuntimes installedRuntimes(const std::optional<std::string>& jvmVersion,
                                    const std::optional<std::string>& jvmMaxVersion);

// The major version of a runtime found.
int majorVersion(const jvm_catalog::Home& home);

}  // namespace make_bundle
