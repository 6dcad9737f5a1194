// The Swing demo with its own runtime as an AppImage, as its users meet it:
// started on a virtual display through FUSE and by extraction, as root and as
// a normal user; what it holds, the libraries it leaves to the system, and
// its update information.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "installed_package.hpp"
#include "package/appimage/appdir_libraries.hpp"
#include "shared_bundles.hpp"
#include "support.hpp"
#include "tool_support.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr unsigned kNobody = 65534;
constexpr const char* kIdentifier = "com.moravane.AppImageSwing";
constexpr const char* kUpdateInformation = "zsync|https://downloads.example.com/swing/appimageswing-latest.zsync";

const std::string kSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
    "<rect width=\"64\" height=\"64\" fill=\"#2070e0\"/></svg>\n";

using test_support::mountsBelow;

std::optional<std::string> fuseProblem() {
  const int device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (device < 0) return std::string("/dev/fuse cannot be opened here: ") + std::strerror(errno);
  ::close(device);
  return std::nullopt;
}

// The Swing demo in a jlink image as an AppImage and a .deb, made once for
// the build: linking and squashing take minutes on a busy machine.
class SwingAppImage : public testing::Test {
 protected:
  struct Made {
    fs::path appImage;
    fs::path zsync;
    fs::path deb;
    std::string failure;
  };

  static void SetUpTestSuite() {
    made_ = std::make_unique<Made>();
    const SwingDemoPackages made = swingDemoPackages(
        kSvg, {"--identifier", kIdentifier, "--document-type", "Swing Demo Note:appimagenote", "--package", "appimage",
               "--package", "deb", "--maintainer", kMaintainer, "--update-information", kUpdateInformation});
    made_->failure = made.failure;
    for (const auto& name : entries(made.out)) {
      if (name.ends_with(".AppImage")) made_->appImage = made.out / name;
      if (name.ends_with(".AppImage.zsync")) made_->zsync = made.out / name;
      if (name.ends_with(".deb")) made_->deb = made.out / name;
    }
  }

  static void TearDownTestSuite() { made_.reset(); }

  void SetUp() override {
    ASSERT_EQ(made_->failure, "");
    ASSERT_FALSE(made_->appImage.empty()) << "no AppImage was made";
  }

  // The AppImage's image written out with its own --appimage-extract.
  static fs::path extracted(const fs::path& folder) {
    RunOptions options;
    options.arguments = {"--appimage-extract"};
    options.workingDirectory = folder;
    options.timeoutSeconds = 120;
    const auto result = run(made_->appImage, options);
    EXPECT_EQ(result.status, 0) << result.err;
    return folder / "squashfs-root";
  }

  static std::unique_ptr<Made> made_;
};

std::unique_ptr<SwingAppImage::Made> SwingAppImage::made_;

TEST_F(SwingAppImage, IsNamedAfterThePackageAndHoldsTheBundleAsTheFormatLaysItOut) {
  EXPECT_EQ(made_->appImage.filename(), "appimageswing-1.0-x86_64.AppImage");
  EXPECT_EQ(fs::status(made_->appImage).permissions(), fs::perms(0755));
  const TemporaryFolder temp;
  const fs::path root = extracted(temp.path());
  const std::string id = kIdentifier;
  EXPECT_EQ(fs::read_symlink(root / "AppRun"), "SwingDemo.app/Contents/MacOS/launcher");
  // The SVG, which serves every size, for the entry; the PNG, as thumbnailers
  // read it, for .DirIcon.
  EXPECT_EQ(readFile(root / (id + ".svg")), kSvg);
  EXPECT_EQ(fs::read_symlink(root / ".DirIcon"), "usr/share/icons/hicolor/48x48/apps/" + id + ".png");
  EXPECT_EQ(readFile(root / ".DirIcon"), pngImage(48, 48));
  EXPECT_TRUE(fs::exists(root / "usr/share/icons/hicolor/48x48/apps" / (id + ".png")));
  EXPECT_TRUE(fs::exists(root / "usr/share/mime/packages" / (id + ".xml")));
  EXPECT_TRUE(fs::exists(root / "SwingDemo.app/Contents/PlugIns/runtime/Contents/Home/lib/server/libjvm.so"));
  const auto keys = desktopEntryKeys(root / (id + ".desktop"));
  EXPECT_EQ(keys.at("Exec"), "\"AppRun\" %F");
  EXPECT_EQ(keys.at("Icon"), id);
  EXPECT_EQ(keys.at("Name"), "Swing Demo");
  EXPECT_NE(keys.at("MimeType").find("appimagenote"), std::string::npos) << keys.at("MimeType");
  EXPECT_EQ(validationErrors(root / (id + ".desktop")), "");
  // Nothing the package tools add: the AppImage installs nothing.
  EXPECT_FALSE(fs::exists(root / "usr/share/doc"));
}

// The names of the guide's table of the libraries an AppImage leaves to the
// system.
std::set<std::string> guideSystemLibraries() {
  std::set<std::string> names;
  const std::string guide = readFile(APPIMAGE_GUIDE);
  const auto start = guide.find("| Libraries left to the system |");
  EXPECT_NE(start, std::string::npos) << "no table of the libraries left to the system in " << APPIMAGE_GUIDE;
  const auto end = guide.find("\n\n", start);
  const std::string table = guide.substr(start, end - start);
  const std::regex name("`([^`]+\\.so[.0-9]*)`");
  for (auto it = std::sregex_iterator(table.begin(), table.end(), name); it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1]);
  }
  return names;
}

TEST(AppImageLibraries, TheGuidesListIsTheTools) {
  std::set<std::string> tool;
  for (const auto name : make_bundle::systemLibraries()) tool.emplace(name);
  EXPECT_EQ(guideSystemLibraries(), tool);
}

// Every library a program or library in the image needs is in the image, as
// the loader finds it there with no help from the environment, or on the
// guide's list of those left to the system.
TEST_F(SwingAppImage, NeedsOfTheSystemOnlyTheLibrariesOnTheGuidesList) {
  const TemporaryFolder temp;
  const fs::path root = extracted(temp.path());
  const auto outside = guideSystemLibraries();
  std::set<std::string> inside;
  for (const auto& entry : fs::recursive_directory_iterator(root)) inside.insert(entry.path().filename().string());
  std::set<std::string> faults;
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.is_symlink() ||
        readFile(entry.path()).substr(0, 4) !=
            "\x7f"
            "ELF") {
      continue;
    }
    RunOptions readelf;
    readelf.arguments = {"--dynamic", "--wide", entry.path().string()};
    const auto dynamic = run("/usr/bin/readelf", readelf);
    RunOptions ldd;
    ldd.arguments = {entry.path().string()};
    ldd.env["LD_LIBRARY_PATH"] = std::nullopt;
    const auto resolved = run("/usr/bin/ldd", ldd);
    const std::regex needed(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
    for (auto it = std::sregex_iterator(dynamic.out.begin(), dynamic.out.end(), needed); it != std::sregex_iterator();
         ++it) {
      const std::string name = (*it)[1];
      ++checked;
      if (outside.contains(name)) continue;
      // The runtime's own libraries find each other once libjvm is loaded;
      // the rest the loader must find inside.
      const auto line = resolved.out.find("\t" + name + " => ");
      const std::string where =
          line == std::string::npos ? "" : resolved.out.substr(line, resolved.out.find('\n', line) - line);
      const bool foundInside = where.find(" => " + root.string() + "/") != std::string::npos;
      if (!foundInside && !(inside.contains(name) && where.find("not found") != std::string::npos)) {
        faults.insert(entry.path().lexically_relative(root).string() + " needs " + name + where);
      }
    }
  }
  EXPECT_GT(checked, 100);
  std::string text;
  for (const auto& fault : faults) text += "\n  " + fault;
  EXPECT_TRUE(faults.empty()) << "libraries neither inside nor on the guide's list:" << text;
}

TEST_F(SwingAppImage, CarriesItsUpdateInformationAndAZsyncFileOfItself) {
  RunOptions options;
  options.arguments = {"--appimage-updateinformation"};
  const auto result = run(made_->appImage, options);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, std::string(kUpdateInformation) + "\n");
  ASSERT_FALSE(made_->zsync.empty());
  EXPECT_EQ(made_->zsync.filename(), made_->appImage.filename().string() + ".zsync");
  const std::string zsync = readFile(made_->zsync);
  const std::string name = made_->appImage.filename().string();
  EXPECT_NE(zsync.find("\nFilename: " + name + "\n"), std::string::npos) << zsync.substr(0, 300);
  EXPECT_NE(zsync.find("\nURL: " + name + "\n"), std::string::npos) << zsync.substr(0, 300);
  EXPECT_NE(zsync.find("\nLength: " + std::to_string(fs::file_size(made_->appImage)) + "\n"), std::string::npos);
  RunOptions sha1;
  sha1.arguments = {made_->appImage.string()};
  const std::string sum = run("/usr/bin/sha1sum", sha1).out.substr(0, 40);
  EXPECT_NE(zsync.find("\nSHA-1: " + sum + "\n"), std::string::npos) << zsync.substr(0, 300);
}

TEST_F(SwingAppImage, IsMeasuredAgainstTheDebOfTheSameBundle) {
  ASSERT_FALSE(made_->deb.empty());
  const auto appImage = fs::file_size(made_->appImage);
  const auto deb = fs::file_size(made_->deb);
  std::cout << "[ measured ] the AppImage " << appImage << " bytes, the .deb " << deb << " bytes ("
            << 100.0 * static_cast<double>(appImage) / static_cast<double>(deb) << " %)\n";
  // The .deb compresses the bundle whole with xz; the AppImage block by
  // block, so that it runs without unpacking, and carries libraries the .deb
  // depends on.
  EXPECT_LT(appImage, 3 * deb);
}

// How the AppImage is started on the desktop.
enum class Way { fuseAsRoot, extractedAsNobody };

struct StartCase {
  const char* name;
  Way way;
};

void PrintTo(const StartCase& row, std::ostream* os) { *os << row.name; }

class SwingAppImageStart : public SwingAppImage, public testing::WithParamInterface<StartCase> {
 protected:
  // A session open to nobody, with the AppImage copied into it where nobody
  // can read it; a reason to skip when the row cannot run here.
  std::optional<std::string> prepare(const TemporaryFolder& session, RunOptions& options, fs::path& appImage) {
    for (const char* program : {"/usr/bin/xdotool", "/usr/bin/openbox"}) {
      if (!fs::exists(program)) return std::string(program) + " is missing (scripts/setup.sh --tests installs it)";
    }
    const bool fuse = GetParam().way == Way::fuseAsRoot;
    if (fuse) {
      if (::geteuid() != 0) return "the FUSE run is root's";
      if (const auto problem = fuseProblem()) return problem;
    } else if (::geteuid() != 0) {
      return "running as nobody needs root";
    }
    appImage = session.path() / made_->appImage.filename();
    fs::copy_file(made_->appImage, appImage);
    fs::permissions(appImage, fs::perms(0755));
    for (const char* folder : {"home", "config", "data", "cache", "runtime", "tmp"}) {
      fs::create_directories(session.path() / folder);
      if (!fuse && ::chown((session.path() / folder).c_str(), kNobody, kNobody) != 0) return "cannot chown";
    }
    fs::permissions(session.path() / "runtime", fs::perms::owner_all);
    options.env = {{"HOME", session / "home"},
                   {"XDG_CONFIG_HOME", session / "config"},
                   {"XDG_DATA_HOME", session / "data"},
                   {"XDG_CACHE_HOME", session / "cache"},
                   {"XDG_RUNTIME_DIR", session / "runtime"},
                   {"TMPDIR", session / "tmp"},
                   {"GSETTINGS_BACKEND", "memory"},
                   {"NO_AT_BRIDGE", "1"}};
    if (!fuse) {
      options.asUser = kNobody;
      options.arguments.push_back("--appimage-extract-and-run");
      perfDataFolderMade_ = !fs::exists(kNobodysPerfData);
    }
    return std::nullopt;
  }

  // nobody's JVM keeps its performance data in /tmp whatever TMPDIR says,
  // and leaves the folder behind when it ends: the run's folder goes once
  // it is empty, when the run made it.
  void TearDown() override {
    std::error_code ignored;
    if (perfDataFolderMade_) fs::remove(kNobodysPerfData, ignored);
  }

  static constexpr const char* kNobodysPerfData = "/tmp/hsperfdata_nobody";
  bool perfDataFolderMade_ = false;

  // Nothing mounted below the session, nothing left in its runtime and
  // temporary folders.
  static void expectNothingLeft(const TemporaryFolder& session) {
    EXPECT_EQ(mountsBelow(session.path()), std::vector<std::string>{});
    EXPECT_EQ(entries(session.path() / "runtime"), std::vector<std::string>{});
    EXPECT_EQ(entries(session.path() / "tmp"), std::vector<std::string>{});
  }
};

TEST_P(SwingAppImageStart, ShowsTheWindowOpensTheDocumentAndLeavesNothing) {
  const TemporaryFolder session("appimage", TemporaryFolder::Access::everyone);
  RunOptions options;
  fs::path appImage;
  if (const auto skip = prepare(session, options, appImage)) GTEST_SKIP() << *skip;
  const fs::path document = session.path() / "Dokumente mit Leerzeichen/Grüße ü.txt";
  writeBytes(document, "Ein Dokument.\n");
  fs::permissions(document.parent_path(), fs::perms(0755));
  VirtualDisplay display;
  const WindowManager manager(display.name(), session.path() / "wm");
  ASSERT_TRUE(manager.ready()) << "openbox did not start";
  options.env["DISPLAY"] = display.name();
  options.arguments.push_back(document.string());
  options.timeoutSeconds = 120;

  auto started = std::async(std::launch::async, [&] { return run(appImage, options); });
  const std::string window = display.findWindow("^Swing Demo$", 90s);
  const fs::path screenshot = outputDirectory() / (std::string("appimage-") + GetParam().name + ".png");
  fs::create_directories(screenshot.parent_path());
  display.screenshot(screenshot);
  EXPECT_NE(window, "") << "no window named Swing Demo (screenshot: " << screenshot << ")";
  if (GetParam().way == Way::fuseAsRoot) {
    EXPECT_EQ(mountsBelow(session.path()).size(), 1U);
  }
  if (!window.empty()) display.pressIn(window, "ctrl+q");
  const auto result = started.get();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Opened: " + document.string() + "\n"), std::string::npos) << result.out << result.err;
  expectNothingLeft(session);
}

TEST_P(SwingAppImageStart, EndedBySigtermPassesItOnAndLeavesNothing) {
  const TemporaryFolder session("appimage", TemporaryFolder::Access::everyone);
  RunOptions options;
  fs::path appImage;
  if (const auto skip = prepare(session, options, appImage)) GTEST_SKIP() << *skip;
  VirtualDisplay display;
  options.env["DISPLAY"] = display.name();
  Process process(appImage, options, session.path() / "log");
  EXPECT_NE(display.findWindow("^Swing Demo$", 90s), "") << process.output();
  process.signal(SIGTERM);
  EXPECT_EQ(process.wait(30s), 128 + SIGTERM) << process.output();
  expectNothingLeft(session);
}

INSTANTIATE_TEST_SUITE_P(Ways, SwingAppImageStart,
                         testing::Values(StartCase{"fuse_as_root", Way::fuseAsRoot},
                                         StartCase{"extracted_as_nobody", Way::extractedAsNobody}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace e2e
