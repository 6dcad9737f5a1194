#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bundle_configuration.hpp"

// The Java runtime's launch entry.
using JLILaunchFunction = int (*)(int argc, char** argv, int jargc, const char** jargv, int appclassc,
                                  const char** appclassv, const char* fullversion, const char* dotversion,
                                  const char* pname, const char* lname, unsigned char javaargs,
                                  unsigned char cpwildcard, unsigned char javaw, int ergo);

// What one run of the launch builds for the launch vector.
struct LaunchState {
  BundleConfiguration bundle;
  // What "$USER_HOME" stands for in the options and arguments.
  std::optional<std::string> userHome{};
  std::optional<std::string> runtimePath{};
  JLILaunchFunction runtimeEntry = nullptr;
  std::vector<std::string> systemArguments{};
  std::vector<std::string> jvmOptions{};
  std::vector<std::string> defaultOptions{};
  std::vector<std::string> jvmArguments{};
  std::optional<std::string> mainTarget{};
  bool moduleMode = false;
  std::optional<std::string> deployJarPath{};
  // A JAR launcher without a main class runs the jar's own Main-Class.
  std::optional<std::string> launcherJar{};
  std::vector<char*> programArguments{};
};
