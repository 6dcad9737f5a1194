#pragma once

#include <filesystem>
#include <optional>

namespace e2e {

// The newest installed JDK of Java 24 or later, which makes an AOT cache.
std::optional<std::filesystem::path> aotCacheJdk();

// A JDK in folder whose jdeps answers java.base and whose jlink writes into its output folder until it is
// stopped (or for a minute at most), recreating the folder should it vanish:
// a jlink left running would show. Its jimage and jdeps know java.base only.
std::filesystem::path standInJdk(const std::filesystem::path& folder);

}  // namespace e2e
