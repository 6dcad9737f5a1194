// Bundles that tests of several programs read, made once per test run
// (support/shared_products.hpp): their training runs take seconds.
#pragma once

#include <filesystem>
#include <optional>

#include "support/process.hpp"
#include "support/shared_products.hpp"

namespace e2e {

// What make-bundle left in its output folder, and what it said.
struct SharedBundle {
  std::filesystem::path out;
  test_support::RunResult made;
};

// The probe, kept open by --wait as a window would keep it, made into
// Probe.app with an AOT cache trained by the newest JDK of Java 24 or
// later; nullopt when the machine has none. Unlike Java 17's class-data
// archive, which serves the bundle only where it was made, the cache serves
// a copy of it.
std::optional<SharedBundle> aotCacheProbe();

// Copies what the folder holds into another, times and modes as they are:
// the runtime and the launcher compare the jars' times with those the
// archive was made with.
void copyShared(const std::filesystem::path& from, const std::filesystem::path& to);

// What makes every bundle: the tool and the parts it copies.
test_support::ProductKey toolKey();

}  // namespace e2e
