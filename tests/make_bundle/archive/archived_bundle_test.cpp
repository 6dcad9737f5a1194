#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "make_bundle_fixture.hpp"
#include "shared_bundles.hpp"

namespace e2e {
namespace {

// Whether every line of standard output is one the probe prints: anything
// else came from the runtime.
bool onlyProbeLines(const std::string& out) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const auto prefix = line.substr(0, line.find(':'));
    if (line.find(':') == std::string::npos ||
        !std::set<std::string>{"entry", "module", "maxMemory", "arg", "prop", "env", "fd", "signals"}.contains(
            prefix)) {
      return false;
    }
  }
  return true;
}

struct ArchiveCase {
  const char* name;
  std::vector<std::string> arguments;  // for the training run on Java 17
  // Made by a JDK of Java 24 or later, if the machine has one: the probe
  // kept open, which the damaged archive's tests read too.
  bool aotCache;
  const char* archive;  // in Contents/Resources
  const char* warning;  // how the tool's standard error starts
};

void PrintTo(const ArchiveCase& c, std::ostream* os) { *os << c.name; }

class StartupArchive : public MakeBundle, public testing::WithParamInterface<ArchiveCase> {};

// A bundle's launch must not depend on its archive: whatever became of it,
// the application starts, with nothing of the runtime's on its output. The
// launcher leaves out an archive that is no longer the one made, and the
// runtime then shares the classes of its own archive, which "java.vm.info"
// tells.
TEST_P(StartupArchive, ServesTheApplicationAndADamagedOneIsPassedOverSilently) {
  RunResult made;
  if (GetParam().aotCache) {
    const auto jdk = aotCacheJdk();
    if (!jdk) GTEST_SKIP() << "no JDK of Java 24 or later in /usr/lib/jvm";
    fs::create_directory_symlink(*jdk, temp.path() / "jvm/latest");
    const auto shared = aotCacheProbe();
    ASSERT_TRUE(shared);
    copyShared(shared->out, out());
    made = shared->made;
  } else {
    std::vector<std::string> arguments{"--main-class", "probe.Probe",  "--archive",
                                       "-o",           app().string(), javaFixture("probe.jar").string()};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    made = make(arguments);
  }
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(made.err.starts_with(GetParam().warning)) << made.err;
  EXPECT_EQ(made.err.empty(), std::string(GetParam().warning).empty()) << made.err;
  // The run's output stays beside the bundle when the tool warns of it.
  const std::vector<std::string> beside{"Probe.app", "Probe.app.training.log"};
  EXPECT_EQ(entries(out()), made.err.empty() ? std::vector<std::string>{"Probe.app"} : beside);
  const fs::path archive = app() / "Contents/Resources" / GetParam().archive;
  ASSERT_TRUE(fs::is_regular_file(archive));

  RunOptions classLoading = launchOptions();
  classLoading.env.emplace("JAVA_TOOL_OPTIONS", "-Xlog:class+load");
  EXPECT_NE(run(app() / "Contents/MacOS/launcher", classLoading).out.find("probe.Probe source: shared objects file"),
            std::string::npos);
  const auto startsClean = [this](std::optional<bool> sharing) {
    const auto result = launch();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(onlyProbeLines(result.out)) << result.out;
    EXPECT_EQ(probeValues(result.out, "arg"), std::vector<std::string>{});
    if (sharing) {
      EXPECT_EQ(probeProperty(result.out, "java.vm.info").value_or("").find("sharing") != std::string::npos, *sharing);
    }
    return result;
  };
  const std::string vmVersion = probeProperty(startsClean(true).out, "java.vm.version").value_or("?");

  const fs::path kept = temp.path() / "kept-archive";
  fs::copy_file(archive, kept);
  const auto rewrite = [&archive](const std::function<void(std::string&)>& change) {
    std::string bytes = readFile(archive);
    change(bytes);
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
  };
  struct Damage {
    const char* name;
    std::function<void()> apply;
  };
  const std::vector<Damage> damages{
      {"Missing", [&] { fs::remove(archive); }},
      {"Truncated", [&] { fs::resize_file(archive, fs::file_size(archive) / 2); }},
      {"RandomBytes",
       [&] {
         rewrite([](std::string& bytes) {
           std::mt19937 random(7);
           for (char& byte : bytes) byte = static_cast<char>(random());
         });
       }},
      // What a runtime update leaves: an archive of the build before.
      {"MadeByAnotherBuild",
       [&] {
         rewrite([&vmVersion](std::string& bytes) {
           const auto at = bytes.find(vmVersion);
           ASSERT_NE(at, std::string::npos);
           char& last = bytes[at + vmVersion.size() - 1];
           last = last == 'x' ? 'y' : 'x';
         });
       }},
      // Last: the bundle keeps the new jar.
      {"JarUpdated",
       [&] {
         std::ofstream(temp.path() / "notes.txt") << "a newer version\n";
         RunOptions update;
         update.arguments = {"--update",           "--file",   (app() / "Contents/Java/probe.jar").string(), "-C",
                             temp.path().string(), "notes.txt"};
         ASSERT_EQ(run(jdkHome() / "bin/jar", update).status, 0);
       }},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    fs::remove(archive);
    fs::copy_file(kept, archive);
    fs::permissions(archive, fs::perms::owner_write, fs::perm_options::add);
    damage.apply();
    startsClean(true);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartupArchive,
    // The probe waits until it is ended, as a window would; the
    // launch above would not end if the argument had reached the
    // bundle. Training ends once it has settled, or when the time
    // runs out before, which the tool warns of.
    testing::Values(ArchiveCase{"ApplicationSettles", {"--archive-argument", "--wait"}, false, "app.jsa", ""},
                    ArchiveCase{"ApplicationEndedAfterTheTrainingTime",
                                {"--archive-argument", "--wait", "--archive-time", "5"},
                                false,
                                "app.jsa",
                                "make-bundle: warning: the application had not settled when "
                                "--archive-time ran out after 5 s"},
                    ArchiveCase{"AotCache", {}, true, "app.aot", ""}),
    [](const auto& p) { return p.param.name; });

// The bundle is in place during the training run; when that fails, the old
// one returns, and the desktop entry, written only after the run, is not
// written at all.
TEST_F(MakeBundle, AFailedTrainingRunLeavesTheOldBundle) {
  const std::string jar = javaFixture("probe.jar").string();
  ASSERT_EQ(make({"--main-class", "probe.Probe", "--argument", "old", "-o", app().string(), jar}).status, 0);
  const auto made = make({"--main-class", "probe.Probe", "--archive", "--archive-argument", "--exit=3",
                          "--desktop-entry", (out() / "probe.desktop").string(), "--force", "-o", app().string(), jar});
  EXPECT_EQ(made.status, 1);
  EXPECT_EQ(made.err, "make-bundle: the training run ended with exit status 3; its output is in " + app().string() +
                          ".training.log\n");
  EXPECT_EQ(entries(out()), (std::vector<std::string>{"Probe.app", "Probe.app.training.log"}));
  EXPECT_NE(readFile(out() / "Probe.app.training.log").find("arg:--exit=3\n"), std::string::npos);
  EXPECT_EQ(entries(app() / "Contents/Resources"), std::vector<std::string>{"en.lproj"});
  EXPECT_EQ(probeValues(launch().out, "arg"), std::vector<std::string>{"old"});
}

// The Info.plist that reads the archive is the assembly's with the
// archive's options added: the icon and document types stay.
TEST_F(MakeBundle, AnArchivedBundleKeepsItsIconDocumentTypesAndDesktopEntry) {
  writeBytes(temp.path() / "icon.png", kPng);
  const fs::path entry = out() / "probe.desktop";
  const auto made =
      make({"--main-class", "probe.Probe", "--icon", (temp.path() / "icon.png").string(), "--document-type",
            "Probe text:txt", "--jvm-option", "-Dprobe.greeting=hello", "--desktop-entry", entry.string(), "--archive",
            "--archive-argument", "--wait", "-o", app().string(), javaFixture("probe.jar").string()});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  EXPECT_EQ(entries(out()), (std::vector<std::string>{"Probe.app", "probe.desktop"}));
  EXPECT_EQ(validationErrors(entry), "");
  EXPECT_EQ(entries(app() / "Contents/Resources"), (std::vector<std::string>{"Probe.png", "app.jsa", "en.lproj"}));
  EXPECT_EQ(entries(app() / "Contents"), (std::vector<std::string>{"Info.plist", "Java", "MacOS", "Resources"}));
  EXPECT_EQ(
      infoEntries(app(), {"CFBundleIconFile", "CFBundleDocumentTypes", "JVMOptions"}),
      plistBytes({{"CFBundleIconFile", PlistValue::str("Probe.png")},
                  {"CFBundleDocumentTypes", PlistValue::array({PlistValue::dict(
                                                {{"CFBundleTypeName", PlistValue::str("Probe text")},
                                                 {"CFBundleTypeRole", PlistValue::str("Viewer")},
                                                 {"CFBundleTypeExtensions", PlistValue::stringArray({"txt"})}})})},
                  {"JVMOptions", PlistValue::stringArray({"-Dprobe.greeting=hello",
                                                          "-XX:SharedArchiveFile=$APP_ROOT/Contents/Resources/app.jsa",
                                                          "-Xlog:cds*=off"})}}));
  const auto result = launch();
  EXPECT_EQ(probeProperty(result.out, "probe.greeting"), "hello");
  EXPECT_NE(probeProperty(result.out, "java.vm.info").value_or("").find("sharing"), std::string::npos);
}

}  // namespace
}  // namespace e2e
