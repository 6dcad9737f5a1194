#include "platform/file_fingerprint.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support/temporary_folder.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

// Reading stops one byte past the limit: a file longer than the limit shows
// as such without being read to its end.
TEST(RegularFileDigest, ReadsNoFurtherThanOneBytePastTheLimit) {
  const test_support::TemporaryFolder folder;
  const std::string bytes = "0123456789";
  const std::string file = folder.write("archive", bytes);
  const struct {
    std::uint64_t limit;
    std::uint64_t size;
  } cases[] = {{0, 1}, {4, 5}, {9, 10}, {10, 10}, {11, 10}, {std::numeric_limits<std::uint64_t>::max(), 10}};
  for (const auto& c : cases) {
    const auto digest = platform::regularFileDigest(file, c.limit);
    ASSERT_TRUE(digest) << c.limit;
    EXPECT_EQ(digest->size, c.size) << c.limit;
    EXPECT_EQ(digest->digest, XXH3_64bits(bytes.data(), c.size)) << c.limit;
  }
}

}  // namespace
