// Bundles that tests of several programs read, made once per test run
// (support/shared_products.hpp): their training runs take seconds.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// The Swing demo in a jlink image of the JDK here, "Swing Demo" 1.0 with a
// 48-pixel PNG and the SVG icon given, made with the further arguments into
// the packages they ask for, once per run: linking and packing take
// minutes. The packages are in out/ (the bundle taken away: they hold it),
// or why there are none in failure.
struct SwingDemoPackages {
  std::filesystem::path out;
  std::string failure;
};
SwingDemoPackages swingDemoPackages(const std::string& svgIcon, const std::vector<std::string>& arguments);

// Copies what the folder holds into another, times and modes as they are:
// the runtime and the launcher compare the jars' times with those the
// archive was made with.
void copyShared(const std::filesystem::path& from, const std::filesystem::path& to);

// What makes every bundle: the tool and the parts it copies.
test_support::ProductKey toolKey();

}  // namespace e2e
