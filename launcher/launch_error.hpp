#pragma once

#include <string>

// The exception name of every failure that stops the launch.
inline constexpr const char* kLaunchErrorName = "JavaLaunchError";

[[noreturn]] void raiseLaunchError(const std::string& reason);
