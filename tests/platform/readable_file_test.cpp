#include "platform/readable_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "support/temporary_folder.hpp"

namespace {

namespace fs = std::filesystem;
using Kind = platform::FileStatus::Kind;

// What stands at the path when it is opened, and what the open file says.
struct OpenCase {
  const char* name;
  std::function<void(const test_support::TemporaryFolder&, const fs::path&)> make;
  int error;  // 0: opened
  Kind kind;
};
void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }

class ReadableFileOpen : public testing::TestWithParam<OpenCase> {};

// A FIFO opens at once, with no writer, and says what it is: nothing waits
// and no writer is let go before the caller can refuse it.
TEST_P(ReadableFileOpen, SaysWhatItOpened) {
  const test_support::TemporaryFolder folder;
  const fs::path path = folder.path() / "input";
  GetParam().make(folder, path);
  const platform::ReadableFile file(path.string());
  EXPECT_EQ(file.error(), GetParam().error);
  ASSERT_EQ(file.isOpen(), GetParam().error == 0);
  if (!file.isOpen()) return;
  EXPECT_EQ(file.status().kind, GetParam().kind);
  if (GetParam().kind == Kind::regular) {
    EXPECT_EQ(file.status().size, 5U);
  }
}

INSTANTIATE_TEST_SUITE_P(
    WhatStandsThere, ReadableFileOpen,
    testing::Values(
        OpenCase{"RegularFile", [](const auto& folder, const auto&) { folder.write("input", "bytes"); }, 0,
                 Kind::regular},
        OpenCase{
            "LinkToAFile",
            [](const auto& folder, const auto& path) { fs::create_symlink(folder.write("target", "bytes"), path); }, 0,
            Kind::regular},
        OpenCase{"Fifo", [](const auto&, const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, 0,
                 Kind::fifo},
        OpenCase{"Folder", [](const auto&, const auto& path) { fs::create_directory(path); }, 0, Kind::folder},
        OpenCase{"Nothing", [](const auto&, const auto&) {}, ENOENT, Kind::other},
        OpenCase{"LinkToNothing",
                 [](const auto& folder, const auto& path) { fs::create_symlink(folder.path() / "missing", path); },
                 ENOENT, Kind::other}),
    [](const testing::TestParamInfo<OpenCase>& tested) { return tested.param.name; });

}  // namespace
