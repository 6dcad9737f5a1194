#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "make_bundle_fixture.hpp"

namespace e2e {
namespace {

// What the tool is doing when the signal comes.
enum class Stage {
  runtimeCopy,  // copying the real JDK into the bundle
  jlinkWrites,  // running a jlink that writes into the bundle until stopped
  trainingRun,  // running the new bundle in place, which waits until it is ended
  appImage,     // squashing the AppDir of the bundle in place
};

struct InterruptionCase {
  const char* name;
  int signal;
  Stage stage;
};

void PrintTo(const InterruptionCase& c, std::ostream* os) { *os << c.name; }

class Interruption : public MakeBundle, public testing::WithParamInterface<InterruptionCase> {
 protected:
  // Whether the run got as far as the stage, within a minute: a runtime in
  // the staging folder, the probe's report in the training run's output in
  // the folder of the archive's work, or the image mksquashfs writes in the
  // AppImage's.
  bool underway(Stage stage) {
    for (int i = 0; i < 60'000; ++i) {
      for (const auto& name : entries(out())) {
        if (stage == Stage::appImage && name.starts_with(".probe-") && fs::exists(out() / name / "image.squashfs")) {
          return true;
        }
        if (!name.starts_with(".Probe.app.")) continue;
        const fs::path folder = out() / name;
        if (stage == Stage::trainingRun
                ? fs::exists(folder / "training.txt") &&
                      readFile(folder / "training.txt").find("arg:--wait\n") != std::string::npos
                : fs::exists(folder / "Contents/PlugIns/runtime/Contents/Home")) {
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

TEST_P(Interruption, RemovesTheStagingFolderAndEndsByTheSignal) {
  const std::string jar = javaFixture("probe.jar").string();
  ASSERT_EQ(make({"--main-class", "probe.Probe", "-o", app().string(), jar}).status, 0);
  const std::string oldInfo = readFile(app() / "Contents/Info.plist");
  // Quiet: the signal ends the tool without a word.
  std::vector<std::string> arguments{"--quiet", "--main-class", "probe.Probe", "--argument",
                                     "new",     "--force",      "-o",          app().string()};
  switch (GetParam().stage) {
    case Stage::runtimeCopy:
      arguments.insert(arguments.end(), {"--runtime-copy", jdkHome().string()});
      break;
    case Stage::jlinkWrites:
      arguments.insert(arguments.end(),
                       {"--jlink", "--jdk", standInJdk(temp.path()).string(), "--add-modules", "java.base"});
      break;
    case Stage::trainingRun:
      // Without its performance data the runtime killed with the tool
      // leaves no file in /tmp.
      arguments.insert(arguments.end(), {"--archive", "--archive-argument", "--wait", "--archive-time", "600",
                                         "--jvm-option", "-XX:-UsePerfData"});
      break;
    case Stage::appImage:
      arguments.insert(arguments.end(), {"--runtime-copy", jdkHome().string(), "--identifier", "com.example.Probe",
                                         "--package", "appimage"});
      break;
  }
  arguments.push_back(jar);
  const fs::path log = temp.path() / "tool.log";
  const auto tool = startTool(arguments, log, launchOptions().env);
  ASSERT_TRUE(underway(GetParam().stage));
  tool->signal(GetParam().signal);
  EXPECT_EQ(tool->wait(), 128 + GetParam().signal);
  EXPECT_EQ(readFile(log), "");
  // Time for a program the run started to write again, were it still running.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(programsNaming(out()), (std::map<pid_t, std::string>{}));
  EXPECT_EQ(entries(out()), std::vector<std::string>{"Probe.app"});
  EXPECT_EQ(readFile(app() / "Contents/Info.plist"), oldInfo);
}

INSTANTIATE_TEST_SUITE_P(Table, Interruption,
                         testing::Values(InterruptionCase{"TermDuringRuntimeCopy", SIGTERM, Stage::runtimeCopy},
                                         InterruptionCase{"CtrlCDuringRuntimeCopy", SIGINT, Stage::runtimeCopy},
                                         InterruptionCase{"HangupWhileJlinkWrites", SIGHUP, Stage::jlinkWrites},
                                         // The new bundle is in place then; the old one returns.
                                         InterruptionCase{"CtrlCDuringTheTrainingRun", SIGINT, Stage::trainingRun},
                                         InterruptionCase{"TermWhileSquashingTheAppImage", SIGTERM, Stage::appImage}),
                         [](const auto& p) { return p.param.name; });

// Once the bundle and its desktop entry are in place, a signal during the
// refresh of the desktop's caches undoes nothing: the run finishes, and its
// lock files go with it.
TEST_F(MakeBundle, ASignalOnceEverythingIsInPlaceLetsTheRunFinish) {
  const fs::path bin = temp.path() / "bin";
  const fs::path started = temp.path() / "refresh.started";
  writeBytes(bin / "update-desktop-database", "#!/bin/sh\n: > \"$REFRESH_STARTED\"\nsleep 2\n");
  fs::permissions(bin / "update-desktop-database", fs::perms::owner_all);
  const fs::path applications = home() / ".local/share/applications";
  writeBytes(applications / "mimeinfo.cache", "[MIME Cache]\n");
  auto env = launchOptions().env;
  env["PATH"] = bin.string() + ":" + std::getenv("PATH");  // NOLINT(concurrency-mt-unsafe): no threads yet
  env["XDG_DATA_HOME"] = (home() / ".local/share").string();
  env["REFRESH_STARTED"] = started.string();
  fs::create_directories(out());
  const fs::path log = temp.path() / "tool.log";
  const auto tool = startTool({"--quiet", "--main-class", "probe.Probe", "--install", "--identifier",
                               "com.example.Probe", "-o", app().string(), javaFixture("probe.jar").string()},
                              log, env);
  bool refreshing = false;
  for (int i = 0; i < 60'000 && !refreshing; ++i) {
    refreshing = fs::exists(started);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(refreshing);
  tool->signal(SIGINT);
  EXPECT_EQ(tool->wait(), 0);
  EXPECT_EQ(readFile(log), "");
  EXPECT_EQ(entries(out()), std::vector<std::string>{"Probe.app"});
  EXPECT_TRUE(fs::is_regular_file(app() / "Contents/Info.plist"));
  EXPECT_EQ(entries(applications), (std::vector<std::string>{"com.example.Probe.desktop", "mimeinfo.cache"}));
}

}  // namespace
}  // namespace e2e
