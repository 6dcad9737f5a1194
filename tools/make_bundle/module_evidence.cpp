/*
 * Works out which of a JDK's modules an application needs, from its JVM options and from the names
 * in its class files. JdkClasses comes first: it turns jimage's listing into a map from class to
 * module, which both searches then consult. A class name goes through moduleOf, and a module name
 * through hasModule, so the resulting sets hold modules of that JDK only. Neither search adds the
 * modules that a found module itself requires.
 */
#include "module_evidence.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>

#include "class_constants.hpp"
#include "jar_entries.hpp"
#include "platform/exception.hpp"
#include "platform/process.hpp"
#include "tool_error.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// The listing names every resource of the JDK, some 1.5 MB.
constexpr platform::ProcessLimits kListingLimits{.streamBytes = std::size_t{64} << 20U,
                                                 .total = std::chrono::minutes(5)};

constexpr std::string_view kVersionsFolder = "META-INF/versions/";

// The modules that establish a secure connection's keys on the runtimes
// that have them as modules of their own.
constexpr std::array<const char*, 1> kSecureConnectionModules = {"jdk.crypto.ec"};

// The formats of every locale but English's, which java.base holds.
constexpr const char* kLocaleDataModule = "jdk.localedata";

// The test for empty text is needed, as all_of alone is true of an empty range.
bool isLowerLetters(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Two capitals, as in BR, or three digits, as in 419.
bool isRegion(std::string_view text) {
  return (text.size() == 2 && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) ||
         (text.size() == 3 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

// A resource bundle for a locale other than English, such as
// app/Messages_de.properties or app/Texts_pt_BR.class: the application
// speaks its users' languages and formats their dates and numbers too.
bool isLocalizedResource(std::string_view name) {
  for (std::string_view extension : {".properties", ".class"}) {
    if (!name.ends_with(extension)) continue;
    // For app/Texts_pt_BR.class the stem is Texts_pt_BR. Its last part, BR, is a region and is cut
    // off, which leaves pt as the language. For Messages_de the last part is the language at once.
    std::string_view stem = name.substr(0, name.size() - extension.size());
    stem = stem.substr(stem.find_last_of('/') + 1);
    auto underscore = stem.find_last_of('_');
    if (underscore == std::string_view::npos) return false;
    std::string_view language = stem.substr(underscore + 1);
    if (isRegion(language)) {
      stem = stem.substr(0, underscore);
      underscore = stem.find_last_of('_');
      if (underscore == std::string_view::npos) return false;
      language = stem.substr(underscore + 1);
    }
    // An underscore at position 0 means that no bundle name precedes the language, so
    // _de.properties does not count.
    return underscore > 0 && language.size() >= 2 && language.size() <= 3 && isLowerLetters(language) &&
           language != "en";
  }
  return false;
}

// Empty parts are dropped: "a,,b" gives a and b, and an empty text gives nothing. Where no
// separator is left, end is the text's size, and the step past it ends the loop.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start <= text.size();) {
    const auto end = std::min(text.find(separator, start), text.size());
    if (end > start) parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// An option's value, given as --name=value or as the next option.
struct OptionValues {
  // A reference, so the options must outlive this object.
  const std::vector<std::string>& options;

  // Values come in the order of the options, and an option given twice yields both. A bare name at
  // the very end has no value and adds none.
  [[nodiscard]] std::vector<std::string> of(const std::string& name) const {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < options.size(); ++i) {
      if (options[i] == name && i + 1 < options.size()) {
        // The step past the value keeps it from being looked at as an option in its turn.
        values.push_back(options[++i]);
      } else if (options[i].starts_with(name + "=")) {
        values.push_back(options[i].substr(name.size() + 1));
      }
    }
    return values;
  }
};

// Whether a class-file entry is one the runtime of that feature release
// reads: any outside a multi-release jar's versions, and those of versions
// up to the feature release.
bool readByRuntime(const std::string& name, int feature) {
  if (!name.ends_with(".class")) return false;
  if (!name.starts_with(kVersionsFolder)) return true;
  const std::string_view rest = std::string_view(name).substr(kVersionsFolder.size());
  int version = 0;
  std::size_t digits = 0;
  // The bound on version ends the loop after four digits at most, so a long number cannot
  // overflow. Its next digit then stands where the slash is expected, and the entry is refused.
  for (; digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && version < 1000; ++digits) {
    version = version * 10 + (rest[digits] - '0');
  }
  // With feature 17, META-INF/versions/17/app/A.class is read and META-INF/versions/21/app/A.class
  // is not. A folder name that is not wholly a number fails the test for the slash.
  return digits > 0 && digits < rest.size() && rest[digits] == '/' && version <= feature;
}

}  // namespace

JdkClasses JdkClasses::read(const fs::path& jdk) {
  const fs::path image = jdk / "lib/modules";
  try {
    // The listing's JVM starts faster on its first compiler alone.
    const auto output = platform::runProcess((jdk / "bin/jimage").string(),
                                             {"-J-XX:TieredStopAtLevel=1", "list", image.string()}, kListingLimits);
    // A failed exit and a platform exception both reach the caller as InputError; here the message
    // carries what the tool printed, its error output first.
    if (output.exitStatus != 0) throw InputError("jimage failed: " + output.standardError + output.standardOutput);
    return parse(output.standardOutput);
  } catch (const platform::Exception& e) {
    throw InputError("jimage failed: " + e.reason());
  }
}

// Each class belongs to the last module line above it. After "Module: java.sql", the line "
// java/sql/Driver.class" is stored as java/sql/Driver with the index of java.sql.
JdkClasses JdkClasses::parse(std::string_view listing) {
  constexpr std::string_view kModuleLine = "Module: ";
  JdkClasses classes;
  for (std::size_t start = 0; start < listing.size();) {
    const auto end = std::min(listing.find('\n', start), listing.size());
    std::string_view line = listing.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.starts_with(kModuleLine)) {
      classes.modules_.emplace_back(line.substr(kModuleLine.size()));
      continue;
    }
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    // Without a module line yet there is no index to store: modules_.size() - 1 would wrap around.
    if (classes.modules_.empty() || !line.ends_with(".class")) continue;
    line.remove_suffix(6);
    // A path listed again under a later module stays with the first, as emplace does not replace.
    classes.classes_.emplace(std::string(line), classes.modules_.size() - 1);
  }
  return classes;
}

// The pointer leads into modules_, so it holds only as long as this object does. Only dots are
// turned into slashes, so a nested class is found by its binary name, java.util.Map$Entry, and not
// as java.util.Map.Entry.
const std::string* JdkClasses::moduleOf(std::string_view name) const {
  // Callers pass whatever strings a class file holds; the limit spares copying and hashing long
  // ones.
  if (name.empty() || name.size() > 1024) return nullptr;
  std::string path(name);
  std::replace(path.begin(), path.end(), '.', '/');
  const auto found = classes_.find(path);
  return found == classes_.end() ? nullptr : &modules_[found->second];
}

bool JdkClasses::hasModule(const std::string& module) const {
  return std::find(modules_.begin(), modules_.end(), module) != modules_.end();
}

// Names are first collected as the options give them, whether or not the JDK has such a module;
// the last loop sorts out those it lacks. New options can therefore add names to the set without a
// check of their own.
std::set<std::string> modulesOfOptions(const std::vector<std::string>& options, const JdkClasses& jdk) {
  std::set<std::string> named;
  const OptionValues values{options};
  for (const auto& value : values.of("--add-modules")) {
    for (const auto& module : split(value, ',')) {
      // The word ALL-SYSTEM is inserted below as well, and the final filter drops it like any name
      // that is no module.
      if (module == "ALL-SYSTEM") named.insert(jdk.modules().begin(), jdk.modules().end());
      named.insert(module);
    }
  }
  // M/package=TARGET,...: the module that opens or exports, and the
  // modules it does so to.
  for (const char* option : {"--add-opens", "--add-exports"}) {
    for (const auto& value : values.of(option)) {
      const auto equals = value.find('=');
      // For java.base/java.lang=ALL-UNNAMED this takes java.base. A missing slash or equals sign
      // counts as npos, the largest value, so the minimum picks whichever is there, or the whole
      // value when neither is.
      named.insert(value.substr(0, std::min(value.find('/'), equals)));
      if (equals != std::string::npos) {
        for (auto& target : split(std::string_view(value).substr(equals + 1), ',')) named.insert(std::move(target));
      }
    }
  }
  for (const auto& value : values.of("--add-reads")) {
    // M=A,B splits at the equals sign into M and A,B; the inner split then takes both sides alike.
    for (auto& module : split(value, '=')) {
      for (auto& target : split(module, ',')) named.insert(std::move(target));
    }
  }
  for (const auto& value : values.of("--patch-module")) named.insert(value.substr(0, value.find('=')));
  for (const auto& value : values.of("--enable-native-access")) {
    for (auto& module : split(value, ',')) named.insert(std::move(module));
  }
  for (const auto& option : options) {
    if (option.starts_with("-javaagent:")) named.insert("java.instrument");
    if (option.starts_with("-agentlib:jdwp")) named.insert("jdk.jdwp.agent");
    if (option.starts_with("-XX:StartFlightRecording") || option == "-XX:+FlightRecorder") named.insert("jdk.jfr");
    if (option.starts_with("-Dcom.sun.management.jmxremote")) named.insert("jdk.management.agent");
    // The splash screen's library is java.desktop's.
    if (option.starts_with("-splash:")) named.insert("java.desktop");
    const auto equals = option.find('=');
    if (option.starts_with("-D") && equals != std::string::npos) {
      // The value starts after the first equals sign:
      // -Djava.naming.factory.initial=com.sun.jndi.ldap.LdapCtxFactory leads to java.naming. A
      // value that names no JDK class adds nothing.
      if (const auto* module = jdk.moduleOf(std::string_view(option).substr(equals + 1))) named.insert(*module);
    }
  }
  std::set<std::string> modules;
  for (const auto& module : named) {
    if (jdk.hasModule(module)) modules.insert(module);
  }
  return modules;
}

// Both flags gather over all the jars, and their modules are added once at the end. A set keeps a
// module found many times only once.
std::set<std::string> modulesOfNamedClasses(const std::vector<fs::path>& jars, int feature, const JdkClasses& jdk) {
  std::set<std::string> modules;
  bool secureConnections = false;
  bool localized = false;
  for (const auto& jar : jars) {
    visitJarEntries(
        jar,
        [&](const std::string& name) {
          // This comes before the filter on purpose of order: a .properties file is no class file,
          // yet it must still be able to set the flag.
          localized = localized || isLocalizedResource(name);
          return readByRuntime(name, feature);
        },
        [&](const std::string&, const std::string& content) {
          const auto constants = classConstants(content);
          for (const auto& name : constants.classes) {
            if (const auto* module = jdk.moduleOf(name)) modules.insert(*module);
            secureConnections = secureConnections || name.starts_with("javax/net/ssl/");
          }
          for (const auto& text : constants.strings) {
            // The whole string must be a class name: "java.sql.DriverManager" adds java.sql, while
            // a sentence that mentions it adds nothing. A match counts even if the program never
            // loads the class by that string.
            if (const auto* module = jdk.moduleOf(text)) modules.insert(*module);
            secureConnections = secureConnections || text.starts_with("https://");
          }
        });
  }
  // Asking the JDK first keeps out a module name that its image does not have.
  if (localized && jdk.hasModule(kLocaleDataModule)) modules.insert(kLocaleDataModule);
  if (secureConnections) {
    for (const char* module : kSecureConnectionModules) {
      if (jdk.hasModule(module)) modules.insert(module);
    }
  }
  return modules;
}

}  // namespace make_bundle
