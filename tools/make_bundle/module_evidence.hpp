#pragma once

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace make_bundle {

// The JDK's classes by module, from the listing of its runtime image.
class JdkClasses {
 public:
  // Throws InputError when jimage cannot list the JDK's image.
  static JdkClasses read(const std::filesystem::path& jdk);
  // From jimage's listing: "Module: NAME" lines, each followed by its
  // resources.
  static JdkClasses parse(std::string_view listing);

  // The module of a class named as a class file (java/sql/Driver) or as
  // Java source or Class.forName does (java.sql.Driver); nothing when the
  // JDK has no such class.
  [[nodiscard]] const std::string* moduleOf(std::string_view name) const;
  [[nodiscard]] bool hasModule(const std::string& module) const;
  [[nodiscard]] const std::vector<std::string>& modules() const { return modules_; }

 private:
  std::vector<std::string> modules_;
  std::unordered_map<std::string, std::size_t> classes_;  // java/sql/Driver -> its module's index
};

// The JDK's modules that the JVM options need at start: those that
// --add-modules, --add-opens, --add-exports, --add-reads, --patch-module and
// --enable-native-access name, those of the agents and tools the options
// start, and the modules of JDK classes that -D values name (a toolkit, a
// factory). ALL-SYSTEM asks for every module; ALL-DEFAULT and
// ALL-MODULE-PATH resolve on any image, so they add none.
std::set<std::string> modulesOfOptions(const std::vector<std::string>& options, const JdkClasses& jdk);

// The JDK's modules whose classes the jars' class files refer to or name in
// string constants, as Class.forName("java.sql.DriverManager") does, the
// versions of a multi-release jar up to the runtime's feature release
// included. Besides, the providers the jars never name: the locale data of
// languages other than English when the jars hold resource bundles for
// them, and the key agreement of secure connections when the classes hold
// an https address or use javax.net.ssl. Throws InputError on a jar it
// cannot read.
std::set<std::string> modulesOfNamedClasses(const std::vector<std::filesystem::path>& jars, int feature,
                                            const JdkClasses& jdk);

}  // namespace make_bundle
