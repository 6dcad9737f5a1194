// make-bundle --help and the user's guide name the same options: an option
// the guide leaves out is one users learn of only in short, and a row for an
// option the tool has dropped or renamed leads them astray.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace {

// The column where --help starts an option's text; lines indented less
// start an option, the rest continue its text.
constexpr std::size_t kHelpColumn = 28;

// Each option as --help writes it, e.g. "-o, --output NAME.app" or
// "--input DIR": a line's text up to the blanks before the option's help.
std::vector<std::string> helpOptions(const std::string& help) {
  std::vector<std::string> options;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    const auto start = line.find_first_not_of(' ');
    if (start == std::string::npos || start >= kHelpColumn || line[start] != '-') continue;
    const auto end = line.find("  ", start);
    options.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
  }
  return options;
}

constexpr const char* kOptionTableHeading = "| Option | What it does |";

// The first cells of the rows of a page's option tables, each a code span
// holding the option as --help writes it; a cell that is not one comes back
// as it stands, so that it shows as an option --help lacks.
std::vector<std::string> documentedOptions(const std::string& page) {
  std::vector<std::string> options;
  std::ifstream file(page);
  EXPECT_TRUE(file) << page;
  bool inTable = false;
  for (std::string line; std::getline(file, line);) {
    if (line == kOptionTableHeading) {
      inTable = true;
      continue;
    }
    if (!line.starts_with("|")) inTable = false;
    if (!inTable || line.starts_with("|---")) continue;
    const auto end = line.find(" | ", 2);
    std::string cell = line.substr(2, end == std::string::npos ? std::string::npos : end - 2);
    if (cell.size() > 2 && cell.front() == '`' && cell.back() == '`' && cell.find('`', 1) == cell.size() - 1) {
      cell = cell.substr(1, cell.size() - 2);
      // A table cell writes '|' as "\|", code span or not.
      for (std::size_t bar = 0; (bar = cell.find("\\|", bar)) != std::string::npos;) cell.erase(bar, 1);
    }
    options.push_back(cell);
  }
  return options;
}

std::string listed(const std::vector<std::string>& options) {
  std::string text;
  for (const auto& option : options) text += "\n  " + option;
  return text;
}

TEST(MakeBundleHelp, ListsTheOptionsTheGuideDocuments) {
  test_support::RunOptions help;
  help.arguments = {"--help"};
  const auto result = test_support::run(MAKE_BUNDLE_BINARY, help);
  ASSERT_EQ(result.status, 0) << result.err;
  const auto listedOptions = helpOptions(result.out);
  // Both forms of an option's line, so that a change of the usage text's
  // layout fails here rather than passing with nothing read.
  for (const char* option : {"--input DIR", "-o, --output NAME.app"}) {
    ASSERT_NE(std::find(listedOptions.begin(), listedOptions.end(), option), listedOptions.end())
        << option << " in" << listed(listedOptions);
  }

  std::map<std::string, int> rowsOf;
  for (const char* page : {GUIDE_FILE, PACKAGES_FILE}) {
    for (const auto& option : documentedOptions(page)) ++rowsOf[option];
  }

  std::vector<std::string> undocumented;
  for (const auto& option : listedOptions) {
    if (!rowsOf.contains(option)) undocumented.push_back(option);
  }
  std::vector<std::string> unlisted;
  std::vector<std::string> twice;
  for (const auto& [option, rows] : rowsOf) {
    if (std::find(listedOptions.begin(), listedOptions.end(), option) == listedOptions.end()) {
      unlisted.push_back(option);
    }
    if (rows > 1) twice.push_back(option);
  }
  EXPECT_TRUE(undocumented.empty()) << "--help lists, and no option table of " << GUIDE_FILE << " or " << PACKAGES_FILE
                                    << " documents:" << listed(undocumented);
  EXPECT_TRUE(unlisted.empty()) << "documented, and not listed by --help as written there:" << listed(unlisted);
  EXPECT_TRUE(twice.empty()) << "documented more than once:" << listed(twice);
}

}  // namespace
