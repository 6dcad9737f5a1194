#include "platform/temporary_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/file_moves.hpp"
#include "platform/file_write.hpp"
#include "support/files.hpp"
#include "support/temporary_folder.hpp"

namespace {

namespace fs = std::filesystem;

unsigned modeOf(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777U : 0U;
}

// The process's umask, set for the test and put back after it.
class WithUmask {
 public:
  explicit WithUmask(mode_t mask) : saved_(::umask(mask)) {}
  ~WithUmask() { ::umask(saved_); }
  WithUmask(const WithUmask&) = delete;
  WithUmask& operator=(const WithUmask&) = delete;

 private:
  mode_t saved_;
};

std::optional<platform::TemporaryFile> createIn(const test_support::TemporaryFolder& folder) {
  int error = -1;
  auto file = platform::TemporaryFile::create(folder / "staged.XXXXXX", 0, error);
  EXPECT_EQ(error, 0);
  return file;
}

struct ModeCase {
  const char* name;
  std::optional<unsigned> given;
  unsigned expected;
};
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class TemporaryFileMode : public testing::TestWithParam<ModeCase> {};

// Private unless a mode is given, which the umask takes nothing from: a file
// placed in a shared applications folder must be readable by all.
TEST_P(TemporaryFileMode, IsTheGivenOneWhateverTheUmask) {
  const test_support::TemporaryFolder folder;
  const WithUmask umask(077);
  auto file = createIn(folder);
  ASSERT_TRUE(file);
  if (GetParam().given) {
    EXPECT_EQ(file->setMode(*GetParam().given), 0);
  }
  EXPECT_EQ(file->write("first "), 0);
  EXPECT_EQ(file->write("second"), 0);
  EXPECT_EQ(file->close(), 0);
  EXPECT_EQ(modeOf(file->path()), GetParam().expected);
  EXPECT_EQ(test_support::readFile(file->path()), "first second");
}

INSTANTIATE_TEST_SUITE_P(Modes, TemporaryFileMode,
                         testing::Values(ModeCase{"None", std::nullopt, 0600}, ModeCase{"ReadableByAll", 0644, 0644},
                                         ModeCase{"Executable", 0755, 0755}),
                         [](const testing::TestParamInfo<ModeCase>& tested) { return tested.param.name; });

// The largest file this process may write, lowered for the test: a write
// past it fails as on a full disk (EFBIG, SIGXFSZ ignored).
class WithFileSizeLimit {
 public:
  explicit WithFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    const rlimit lowered{bytes, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &lowered);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~WithFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
  }
  WithFileSizeLimit(const WithFileSizeLimit&) = delete;
  WithFileSizeLimit& operator=(const WithFileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = nullptr;
};

TEST(TemporaryFileWrite, AFailedWriteIsReportedAndRemovedLeavesNothing) {
  const test_support::TemporaryFolder folder;
  auto file = createIn(folder);
  ASSERT_TRUE(file);
  {
    const WithFileSizeLimit limit(4);
    EXPECT_EQ(file->write("more than four bytes"), EFBIG);
  }
  file->remove();
  EXPECT_TRUE(test_support::entries(folder.path()).empty());
}

// What stands at the destination of a placement that must not replace.
struct PlacementCase {
  const char* name;
  std::function<void(const test_support::TemporaryFolder&, const fs::path&)> make;
  int error;
};
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class ExclusivePlacement : public testing::TestWithParam<PlacementCase> {};

// Nothing there is ever replaced or followed: a link to nothing stays one,
// and what it names is not made.
TEST_P(ExclusivePlacement, PlacesOnlyWhereNothingIs) {
  const test_support::TemporaryFolder folder;
  const fs::path destination = folder.path() / "placed";
  GetParam().make(folder, destination);
  const auto before = fs::symlink_status(destination).type();
  auto file = createIn(folder);
  ASSERT_TRUE(file);
  ASSERT_EQ(file->write("new"), 0);
  ASSERT_EQ(file->close(), 0);

  EXPECT_EQ(platform::renameWithoutReplacing(file->path(), destination), GetParam().error);
  if (GetParam().error == 0) {
    EXPECT_EQ(test_support::readFile(destination), "new");
    return;
  }
  EXPECT_EQ(fs::symlink_status(destination).type(), before);
  EXPECT_EQ(test_support::readFile(file->path()), "new");
  EXPECT_FALSE(fs::exists(folder.path() / "missing"));
  if (before == fs::file_type::regular) {
    EXPECT_EQ(test_support::readFile(destination), "old");
  }
}

INSTANTIATE_TEST_SUITE_P(
    WhatStandsThere, ExclusivePlacement,
    testing::Values(
        PlacementCase{"Nothing", [](const auto&, const auto&) {}, 0},
        PlacementCase{"File", [](const auto& folder, const auto&) { folder.write("placed", "old"); }, EEXIST},
        PlacementCase{"LinkToNothing",
                      [](const auto& folder, const auto& path) { fs::create_symlink(folder.path() / "missing", path); },
                      EEXIST},
        PlacementCase{"EmptyFolder", [](const auto&, const auto& path) { fs::create_directory(path); }, EEXIST}),
    [](const testing::TestParamInfo<PlacementCase>& tested) { return tested.param.name; });

// A temporary folder is its owner's alone, whatever the umask; where none
// can be made, file or folder, the system's reason is given.
TEST(TemporaryFolder, IsPrivateAndSaysWhyItCannotBeMade) {
  const test_support::TemporaryFolder folder;
  const WithUmask umask(0);
  int error = -1;
  const auto made = platform::createTemporaryFolder(folder / "work.XXXXXX", error);
  ASSERT_TRUE(made);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(modeOf(*made), 0700U);
  EXPECT_TRUE(fs::is_directory(*made));

  const std::string file = folder.write("file", "");
  const struct {
    std::string pathTemplate;
    int error;
  } cases[] = {{folder / "missing/work.XXXXXX", ENOENT}, {file + "/work.XXXXXX", ENOTDIR}};
  for (const auto& c : cases) {
    error = 0;
    EXPECT_FALSE(platform::createTemporaryFolder(c.pathTemplate, error));
    EXPECT_EQ(error, c.error) << c.pathTemplate;
    error = 0;
    EXPECT_FALSE(platform::TemporaryFile::create(c.pathTemplate, 0, error));
    EXPECT_EQ(error, c.error) << c.pathTemplate;
  }
}

// A new file takes the mode less the umask; a file there is emptied first
// and keeps its own.
TEST(WriteFile, MakesOrEmptiesTheFile) {
  const test_support::TemporaryFolder folder;
  const WithUmask umask(027);
  const fs::path made = folder.path() / "made";
  EXPECT_EQ(platform::writeFile(made, "bytes", 0644), 0);
  EXPECT_EQ(modeOf(made), 0640U);
  EXPECT_EQ(test_support::readFile(made), "bytes");

  const std::string there = folder.write("there", "a longer content");
  fs::permissions(there, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(platform::writeFile(there, "short", 0644), 0);
  EXPECT_EQ(modeOf(there), 0600U);
  EXPECT_EQ(test_support::readFile(there), "short");
}

}  // namespace
