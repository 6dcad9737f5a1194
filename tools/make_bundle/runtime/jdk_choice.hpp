#pragma once

#include <filesystem>
#include <optional>

namespace make_bundle {

// The JDK whose jdeps and jlink make a runtime image: the one given, else
// $JAVA_HOME, else the JDK of the javac on PATH (as Debian sets no
// JAVA_HOME), else the newest installed JDK with jlink. Throws UsageError
// when there is none.
std::filesystem::path chooseJdk(const std::optional<std::filesystem::path>& given);

}  // namespace make_bundle
