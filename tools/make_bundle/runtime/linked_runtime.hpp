#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace make_bundle {

// What the bundle will start, as the runtime image must serve it.
struct LinkedApplication {
  std::filesystem::path jdk;                   // jlink's, jdeps's and jimage's
  std::vector<std::filesystem::path> jars;     // the application's, read for the modules they need
  bool modular = false;                        // the jars make up the module path, which jvmOptions name
  std::string mainTarget;                      // the main class, or module/class
  std::vector<std::string> jvmOptions;         // as Info.plist gives them, $APP_ROOT unexpanded
  std::vector<std::string> classPath;          // likewise; empty for a module
  std::vector<std::string> addModules;         // linked whatever else needs them
  std::vector<std::filesystem::path> outside;  // jars and folders of the class path left outside the bundle
};

// Links the runtime image into home, the runtime's place in the bundle
// being made at bundle, whose jars are already in place. Its modules are
// what jdeps finds in the class path's jars, those the JVM options name,
// those of the JDK classes that the class files of the bundle's every jar
// name (reflection's strings included), those the module path's modules
// require and addModules. Then the
// main class is loaded on the image with the bundle's options; a module the
// image lacks is reported by name. Throws InputError.
void makeLinkedRuntime(const LinkedApplication& application, const std::filesystem::path& bundle,
                       const std::filesystem::path& home);

}  // namespace make_bundle
