/*
 * Tests how JDK modules are found from class names and JVM options, and how classes and strings
 * are read from a class file's constant pool. The module tests share one small jimage listing, so
 * their expectations follow from its text and not from an installed Java. The class file test
 * writes its bytes by hand, then cuts or alters them by offset.
 */
#include "runtime/module_evidence.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "java/class_constants.hpp"

namespace make_bundle {
namespace {

// As jimage lists a JDK's image: a heading, then each module's resources.
const JdkClasses& jdk() {
  // Parsed at the first call, then shared. A module listed without resources still counts, which
  // the ALL-SYSTEM row relies on.
  static const JdkClasses classes = JdkClasses::parse(
      "jimage: /jdk/lib/modules\n"
      "\n"
      "Module: java.base\n"
      "    META-INF/services/java.nio.file.spi.FileSystemProvider\n"
      "    java/lang/Object.class\n"
      "Module: java.desktop\n"
      "    java/awt/Toolkit.class\n"
      "    sun/awt/X11/XToolkit.class\n"
      "Module: java.instrument\n"
      "Module: java.naming\n"
      "Module: java.sql\n"
      "    java/sql/DriverManager.class\n"
      "Module: jdk.charsets\n"
      "Module: jdk.jdwp.agent\n"
      "Module: jdk.jfr\n"
      "Module: jdk.management.agent\n");
  return classes;
}

// moduleOf answers with a pointer, null when the name is no class of the listing, so lookups that
// must succeed are dereferenced.
TEST(JdkClasses, FindTheModuleOfAClassByEitherFormOfItsNameOnly) {
  EXPECT_EQ(*jdk().moduleOf("java.sql.DriverManager"), "java.sql");
  EXPECT_EQ(*jdk().moduleOf("java/sql/DriverManager"), "java.sql");
  EXPECT_EQ(*jdk().moduleOf("sun.awt.X11.XToolkit"), "java.desktop");
  // A package, a system property and a resource are no classes.
  for (const char* name : {"java.sql", "java.awt.headless", "META-INF/services/java.nio.file.spi.FileSystemProvider",
                           "java.sql.DriverManager.class", ""}) {
    EXPECT_EQ(jdk().moduleOf(name), nullptr) << name;
  }
}

// One row of the table. Its name ends the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct OptionsCase {
  const char* name;
  std::vector<std::string> options;
  std::set<std::string> modules;
};

// GoogleTest finds this through the argument's namespace; without it a failing row would show as
// the struct's raw bytes.
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class ModulesOfOptions : public testing::TestWithParam<OptionsCase> {};

TEST_P(ModulesOfOptions, AreTheJdkModulesTheOptionsNeed) {
  EXPECT_EQ(modulesOfOptions(GetParam().options, jdk()), GetParam().modules);
}

// In --add-exports=java.naming/com.sun.jndi.ldap=java.sql,app.core the module before the slash and
// the target java.sql count, while app.core is dropped because the listing lacks it.
// -Dapp.module=java.sql adds nothing: a property's value is looked up as a class, and java.sql is
// a module.
INSTANTIATE_TEST_SUITE_P(
    Table, ModulesOfOptions,
    testing::Values(
        OptionsCase{"AddModulesInEitherForm",
                    {"--add-modules", "java.sql", "--add-modules=java.desktop,jdk.charsets"},
                    {"java.sql", "java.desktop", "jdk.charsets"}},
        OptionsCase{"AllDefaultAndAllModulePathResolveOnAnyImage", {"--add-modules=ALL-DEFAULT,ALL-MODULE-PATH"}, {}},
        OptionsCase{"AllSystemAsksForEveryModule",
                    {"--add-modules", "ALL-SYSTEM"},
                    {"java.base", "java.desktop", "java.instrument", "java.naming", "java.sql", "jdk.charsets",
                     "jdk.jdwp.agent", "jdk.jfr", "jdk.management.agent"}},
        OptionsCase{"OpensAndExportsNameTheirModuleAndItsTargets",
                    {"--add-opens", "java.desktop/sun.awt=ALL-UNNAMED",
                     "--add-exports=java.naming/com.sun.jndi.ldap=java.sql,app.core"},
                    {"java.desktop", "java.naming", "java.sql"}},
        OptionsCase{"ReadsPatchesAndNativeAccess",
                    {"--add-reads=java.sql=java.naming", "--patch-module", "java.desktop=patch.jar",
                     "--enable-native-access=jdk.charsets,ALL-UNNAMED"},
                    {"java.sql", "java.naming", "java.desktop", "jdk.charsets"}},
        OptionsCase{"AgentsAndToolsTheOptionsStart",
                    {"-javaagent:$APP_ROOT/agent.jar", "-agentlib:jdwp=transport=dt_socket,server=y",
                     "-XX:StartFlightRecording=duration=1s", "-Dcom.sun.management.jmxremote.port=9010"},
                    {"java.instrument", "jdk.jdwp.agent", "jdk.jfr", "jdk.management.agent"}},
        // Its library, which the runtime loads before the JVM, is java.desktop's.
        OptionsCase{"ASplashScreen", {"-splash:$APP_ROOT/Contents/Resources/splash.png"}, {"java.desktop"}},
        OptionsCase{"PropertyValuesThatNameAJdkClass",
                    {"-Dawt.toolkit=sun.awt.X11.XToolkit", "-Djava.awt.headless=true", "-Dapp.module=java.sql"},
                    {"java.desktop"}},
        // The application's own modules, on its module path.
        OptionsCase{
            "ModulesTheJdkLacksAreLeftOut", {"--add-modules=app.core", "--add-opens=app.core/app.internal=app.ui"}, {}},
        OptionsCase{"AnOptionWithoutItsValueNamesNothing", {"--add-modules"}, {}}),
    [](const auto& p) { return p.param.name; });

// A class file whose pool holds a long (two slots), then a class and a
// string that point back at the same text, an array's descriptor.
TEST(ClassConstants, NameTheClassesAndStringsOfThePool) {
  // The length is given because the bytes include zeros, at which a plain literal would end. A
  // pool count of 6 means indexes 1 to 5: the long takes 1 and 2, the text is 3, the class 4 and
  // the string 5.
  const std::string classFile(
      "\xca\xfe\xba\xbe\x00\x00\x00\x3d\x00\x06"
      "\x05\x00\x00\x00\x00\x00\x00\x00\x01"
      "\x01\x00\x0c[[Ljava/a/B;"
      "\x07\x00\x03"
      "\x08\x00\x03",
      40);
  const auto constants = classConstants(classFile);
  // The class loses its array marks, the L and the semicolon; the string keeps its text unchanged.
  EXPECT_EQ(constants.classes, std::vector<std::string>{"java/a/B"});
  EXPECT_EQ(constants.strings, std::vector<std::string>{"[[Ljava/a/B;"});
  // Cut inside the string entry: what came before still counts.
  EXPECT_EQ(classConstants(classFile.substr(0, 39)).classes, std::vector<std::string>{"java/a/B"});
  EXPECT_TRUE(classConstants(classFile.substr(0, 39)).strings.empty());
  EXPECT_TRUE(classConstants("PK\x03\x04 not a class file").classes.empty());
  // Malformed array descriptors name no class.
  for (const std::string descriptor : {"[L[java/a/B;", "[Ljava;a/B;", "[L;", "[I"}) {
    // The text fills bytes 22 to 33, with its length in bytes 20 and 21. Byte 21 must follow the
    // new text, 3 for "[L;", or the entries after it would be read from the wrong place.
    std::string changed = classFile.substr(0, 22) + descriptor + classFile.substr(34);
    changed[21] = static_cast<char>(descriptor.size());
    EXPECT_TRUE(classConstants(changed).classes.empty()) << descriptor;
  }
}

}  // namespace
}  // namespace make_bundle
