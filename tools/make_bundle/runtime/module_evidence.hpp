#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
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

// The JDK's modules whose classes the class files refer to or name in
// string constants, as Class.forName("java.sql.DriverManager") does: those
// of the jars (and of the jars inside them, as OSGi bundles carry theirs)
// and of the class files given, the versions of a multi-release jar up to
// the runtime's feature release included. Besides, the providers the code
// never names: the locale data of languages other than English when it
// holds resource bundles for them, and the key agreement of secure
// connections when the classes hold an https address or use javax.net.ssl.
// A file that cannot be read adds nothing and is named with why.
struct NamedModules {
  std::set<std::string> modules;
  std::vector<std::string> unreadable;
};
NamedModules modulesOfNamedClasses(const std::vector<std::filesystem::path>& files, int feature, const JdkClasses& jdk);

// The jars and class files below folder, by path; links are not followed,
// as a link in the bundle leads to a file of the bundle.
std::vector<std::filesystem::path> codeFiles(const std::filesystem::path& folder);

// The JDK's modules that the modules on the options' module paths
// (--module-path, -p, --upgrade-module-path, as the JVM reads them) need
// once the JVM resolves them: the main module, those --add-modules names
// (ALL-MODULE-PATH: all) and what they require, by their descriptors; an
// automatic module (a jar without one) by the classes it names. Throws
// InputError naming, all at once, each module they require that neither
// the module path nor the JDK has.
std::set<std::string> modulesOfModulePath(const std::vector<std::string>& options,
                                          const std::optional<std::string>& mainModule, int feature,
                                          const JdkClasses& jdk);

}  // namespace make_bundle
