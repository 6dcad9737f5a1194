// The Cocoa back end's open and save panels (GNUstep's, on a virtual display
// of the test's own), driven with xdotool as a user would: what the filter
// refuses never comes back, a cancel gives nothing, a save gives the typed
// name, folder mode gives a folder. Each panel's screenshot goes to the
// output folder of the display tests.
#include "platform/file_panel.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/temporary_folder.hpp"
#include "support/virtual_display.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using platform::FilePanelOptions;

// What the user does in a panel: texts to type, each followed by Return
// (empty: Escape; a line break: Return alone).
struct PanelCase {
  const char* what;
  FilePanelOptions::Kind kind;
  bool chooseDirectories;
  std::vector<std::string> typed;
  // Relative to the folder the panel opens in; nothing for a cancel.
  std::optional<std::string> expected;
  // A name the filter must have been asked about, when one must.
  const char* asked = nullptr;
  // The filter raises where it would refuse: the panel closes and the call
  // raises the filter's exception.
  bool filterThrows = false;
};

void PrintTo(const PanelCase& panelCase, std::ostream* out) { *out << panelCase.what; }

class FilePanel : public testing::TestWithParam<PanelCase> {
 protected:
  static void SetUpTestSuite() {
    display_ = std::make_unique<test_support::VirtualDisplay>();
    config_ = std::make_unique<test_support::TemporaryFolder>("panel_config");
    // A window manager gives the panel the keyboard, as a desktop does.
    manager_ = std::make_unique<test_support::WindowManager>(display_->name(), config_->path() / "home");
    folder_ = std::make_unique<test_support::TemporaryFolder>("panel_files");
    folder_->write("accepted.txt", "a");
    folder_->write("refused.txt", "r");
    folder_->write("chosen/inside.txt", "i");
    ::setenv("DISPLAY", display_->name().c_str(), 1);
  }
  static void TearDownTestSuite() {
    folder_.reset();
    manager_.reset();
    config_.reset();
    display_.reset();
  }

  static inline std::unique_ptr<test_support::VirtualDisplay> display_;
  static inline std::unique_ptr<test_support::TemporaryFolder> config_;
  static inline std::unique_ptr<test_support::WindowManager> manager_;
  static inline std::unique_ptr<test_support::TemporaryFolder> folder_;
};

TEST_P(FilePanel, AnswersWhatTheUserDid) {
  const PanelCase& panelCase = GetParam();
  const std::string title = std::string("Panel test ") + panelCase.what;
  std::mutex askedMutex;
  std::set<std::string> asked;
  FilePanelOptions options;
  options.kind = panelCase.kind;
  options.chooseDirectories = panelCase.chooseDirectories;
  options.directoryURL = "file://" + folder_->path().string();
  options.applicationName = title;
  options.shouldEnable = [&](const std::string& path) {
    const std::lock_guard lock(askedMutex);
    asked.insert(fs::path(path).filename().string());
    const bool refused = fs::path(path).filename().string().starts_with("refused");
    if (refused && panelCase.filterThrows) throw std::runtime_error("the filter failed");
    return !refused;
  };
  bool answered = false;
  options.answered = [&](const std::optional<std::string>&) { answered = true; };

  ASSERT_TRUE(manager_->ready());
  ASSERT_EQ(platform::whyNoFilePanel(), std::nullopt);
  if (panelCase.filterThrows) {
    EXPECT_THROW(platform::runFilePanel(options), std::runtime_error);
    EXPECT_FALSE(answered);
    const std::lock_guard lock(askedMutex);
    EXPECT_TRUE(asked.contains(panelCase.asked));
    return;
  }
  // The user, on another thread, while the panel runs on this one.
  auto user = std::async(std::launch::async, [&] {
    const std::string window = display_->findWindow(title, 30s);
    if (window.empty()) return std::string("no panel showed");
    display_->screenshot(fs::path(PANEL_SCREENSHOTS) / (std::string("cocoa_panel_") + panelCase.what + ".png"));
    for (const std::string& text : panelCase.typed) {
      if (text.empty()) {
        display_->pressIn(window, "Escape");
        continue;
      }
      if (text != "\n") {
        // GNUstep's text fields take ctrl+a as Emacs does: the field is
        // emptied key by key.
        display_->pressIn(window, "End");
        display_->xdotool({"key", "--repeat", "40", "BackSpace"});
        display_->xdotool({"type", "--delay", "20", text});
      }
      display_->pressIn(window, "Return");
      std::this_thread::sleep_for(500ms);
    }
    return std::string();
  });
  const std::optional<std::string> chosen = platform::runFilePanel(options);
  EXPECT_EQ(user.get(), "");
  const std::optional<std::string> expected =
      panelCase.expected ? std::optional(folder_->path() / *panelCase.expected) : std::nullopt;
  EXPECT_EQ(chosen, expected);
  EXPECT_TRUE(answered);
  if (chosen) {
    EXPECT_FALSE(fs::path(*chosen).filename().string().starts_with("refused"));
  }
  if (panelCase.asked != nullptr) {
    const std::lock_guard lock(askedMutex);
    EXPECT_TRUE(asked.contains(panelCase.asked)) << "the filter was not asked about " << panelCase.asked;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilePanel,
    testing::Values(
        PanelCase{"refusedFileNeverComesBack",
                  FilePanelOptions::Kind::open,
                  false,
                  {"refused.txt", "accepted.txt"},
                  "accepted.txt",
                  "refused.txt"},
        PanelCase{"cancel", FilePanelOptions::Kind::open, false, {""}, std::nullopt},
        // The listing asks about refused.txt as the panel opens.
        PanelCase{"filterThrows", FilePanelOptions::Kind::open, false, {}, std::nullopt, "refused.txt", true},
        PanelCase{"saveTypedName", FilePanelOptions::Kind::save, false, {"typed name.txt"}, "typed name.txt"},
        // A new name: GNUstep first asks whether to replace an existing one.
        PanelCase{"saveRefusedName",
                  FilePanelOptions::Kind::save,
                  false,
                  {"refused new.txt", "other.txt"},
                  "other.txt",
                  "refused new.txt"},
        // Return on a folder's name opens it; Return again chooses it.
        PanelCase{"folder", FilePanelOptions::Kind::open, true, {"chosen", "\n"}, "chosen"}),
    [](const testing::TestParamInfo<PanelCase>& param) { return std::string(param.param.what); });

}  // namespace
