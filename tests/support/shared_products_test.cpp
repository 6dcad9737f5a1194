// The products test programs share: made once for everyone who asks, by
// threads and processes alike, never read half made, and named by the bytes
// of what makes them.
#include "support/shared_products.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/files.hpp"
#include "support/temporary_folder.hpp"

namespace test_support {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

ProductKey keyOf(const std::string& text) { return ProductKey().text(text); }

TEST(SharedProducts, AreMadeOnceForEveryoneWhoAsksMeanwhile) {
  const TemporaryFolder temp;
  const SharedProducts products(temp.path() / "products");
  std::atomic<int> made{0};
  std::vector<fs::path> seen(4);
  std::vector<std::string> contents(4);
  std::vector<std::thread> askers;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    askers.emplace_back([&, i] {
      seen[i] = products.get(keyOf("one"), [&](const fs::path& folder) {
        ++made;
        EXPECT_FALSE(fs::exists(products.root() / keyOf("one").name())) << "in place before it is made";
        writeBytes(folder / "part", "first half, ");
        std::this_thread::sleep_for(200ms);
        writeBytes(folder / "part", "first half, second half");
      });
      contents[i] = readFile(seen[i] / "part");
    });
  }
  for (auto& asker : askers) asker.join();
  EXPECT_EQ(made, 1);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i], products.root() / keyOf("one").name());
    EXPECT_EQ(contents[i], "first half, second half");
  }
  // Another product is made apart.
  EXPECT_NE(products.get(keyOf("two"), [](const fs::path& folder) { writeBytes(folder / "part", "two"); }), seen[0]);
  EXPECT_EQ(made, 1);
}

// A maker that fails leaves no product, and the next one to ask makes it
// whole; one that throws also takes its half-made folder away.
struct FailedMaker {
  const char* name;
  bool killed;  // a process killed while making; else a make that throws
};

void PrintTo(const FailedMaker& c, std::ostream* os) { *os << c.name; }

class FailedMaking : public testing::TestWithParam<FailedMaker> {};

TEST_P(FailedMaking, LeavesNothingToReadAndTheNextAskerMakesItWhole) {
  const TemporaryFolder temp;
  const SharedProducts products(temp.path() / "products");
  const auto halfMade = [](const fs::path& folder) {
    writeBytes(folder / "half", "half made");
    if (GetParam().killed) ::raise(SIGKILL);
    throw std::runtime_error("the maker failed");
  };
  if (GetParam().killed) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      (void)products.get(keyOf("product"), halfMade);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  } else {
    EXPECT_THROW((void)products.get(keyOf("product"), halfMade), std::runtime_error);
    const std::string name = keyOf("product").name();
    EXPECT_EQ(entries(products.root()), std::vector<std::string>{name + ".lock"});
  }

  int made = 0;
  const fs::path product = products.get(keyOf("product"), [&made](const fs::path& folder) {
    ++made;
    writeBytes(folder / "whole", "whole");
  });
  EXPECT_EQ(made, 1);
  EXPECT_EQ(entries(product), std::vector<std::string>{"whole"});
}

INSTANTIATE_TEST_SUITE_P(Table, FailedMaking,
                         testing::Values(FailedMaker{"Throws", false}, FailedMaker{"IsKilled", true}),
                         [](const auto& p) { return p.param.name; });

// A product is named by the bytes of its inputs, a file's or every file's
// below a folder, not by their times: a rebuilt tool never meets the output
// of the one before.
struct KeyChange {
  const char* name;
  std::function<void(const fs::path&)> change;  // of the inputs in the folder
  bool renamed;
};

void PrintTo(const KeyChange& c, std::ostream* os) { *os << c.name; }

class ProductName : public testing::TestWithParam<KeyChange> {};

TEST_P(ProductName, FollowsTheBytesOfTheInputs) {
  const TemporaryFolder temp;
  writeBytes(temp.path() / "tool", "the tool");
  writeBytes(temp.path() / "parts/launcher", "the launcher");
  writeBytes(temp.path() / "parts/lib/library", "the library");
  const auto name = [&temp] { return ProductKey().text("--jlink").file(temp / "tool").file(temp / "parts").name(); };
  const std::string before = name();
  EXPECT_EQ(name(), before);
  GetParam().change(temp.path());
  EXPECT_EQ(name() != before, GetParam().renamed) << before;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProductName,
    testing::Values(
        KeyChange{"ToolRebuilt", [](const fs::path& in) { writeBytes(in / "tool", "the tool, rebuilt"); }, true},
        KeyChange{"PartDeepInAFolderChanged",
                  [](const fs::path& in) { writeBytes(in / "parts/lib/library", "the library, changed"); }, true},
        KeyChange{"PartAdded", [](const fs::path& in) { writeBytes(in / "parts/java_home", ""); }, true},
        KeyChange{"PartRenamed", [](const fs::path& in) { fs::rename(in / "parts/launcher", in / "parts/launcher2"); },
                  true},
        KeyChange{"ToolTouched",
                  [](const fs::path& in) {
                    fs::last_write_time(in / "tool", fs::last_write_time(in / "tool") + std::chrono::hours(1));
                  },
                  false}),
    [](const auto& p) { return p.param.name; });

TEST(ProductName, OfAMissingInputIsAnError) {
  const TemporaryFolder temp;
  EXPECT_THROW((void)ProductKey().file(temp.path() / "missing"), std::runtime_error);
}

}  // namespace
}  // namespace test_support
