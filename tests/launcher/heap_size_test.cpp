/*
 * Fixes the physical memory at a known size, has the heap options resolved in place and compares
 * the texts. The last test sets no size and checks the reported one against the system's own
 * figures.
 */
#include "heap_size.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/overrides.hpp"

namespace {

class HeapTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::testing::overridePhysicalMemory(std::nullopt); }
};

TEST_F(HeapTest, PercentagesOfSixteenGibibytes) {
  platform::testing::overridePhysicalMemory(17179869184);
  // Sizes come out in units of 1,000,000 bytes, rounded: half of 17179869184 is 8589934592, hence
  // 8590m. A number is read up to the first character that cannot continue it, so "12,5" counts as
  // 12 and gives 2062m. An option outside the accepted range, or without a number, keeps its text.
  const std::pair<std::string, std::string> cases[] = {
      {"-Xmx50%", "-Xmx8590m"},        {"-Xmx1%", "-Xmx172m"},
      {"-Xmx200%", "-Xmx34360m"},      {"-Xmx12.5%", "-Xmx2147m"},
      {"-Xmx200.0001%", "-Xmx34360m"}, {"-Xmx 50%", "-Xmx8590m"},
      {"-Xmx+50%", "-Xmx8590m"},       {"-Xmx50abc%", "-Xmx8590m"},
      {"-Xmx12,5%", "-Xmx2062m"},      {"-Xmx1e2%", "-Xmx17180m"},
      {"-Xmx0.5%", "-Xmx0.5%"},        {"-Xmx%", "-Xmx%"},
      {"-Xmx250%", "-Xmx250%"},        {"-Xmx200.0002%", "-Xmx200.0002%"},
      {"-Xmx-50%", "-Xmx-50%"},        {"-Xmxnan%", "-Xmxnan%"},
      {"-Xmxabc%", "-Xmxabc%"},        {"-Xmx512m", "-Xmx512m"},
      {"-Xms50%", "-Xms50%"},          {"-XMX50%", "-XMX50%"},
      {"-Xmx50% ", "-Xmx50% "},
  };
  std::vector<std::string> options;
  for (const auto& entry : cases) options.push_back(entry.first);
  resolveHeapPercentages(options);
  for (std::size_t i = 0; i < options.size(); ++i) EXPECT_EQ(options[i], cases[i].second) << cases[i].first;
}

TEST_F(HeapTest, UnknownMemoryLeavesTheOption) {
  platform::testing::overridePhysicalMemory(0);
  std::vector<std::string> options{"-Xmx50%"};
  resolveHeapPercentages(options);
  EXPECT_EQ(options, std::vector<std::string>{"-Xmx50%"});
}

TEST_F(HeapTest, RealMemoryIsAtMostThePhysicalMemory) {
  // Widened before the multiplication, so the product does not overflow where long has 32 bits.
  const std::int64_t machine = static_cast<std::int64_t>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGE_SIZE);
  const std::int64_t bytes = get_ram_size();
  EXPECT_GT(bytes, 0);
  EXPECT_LE(bytes, machine);
}

}  // namespace
