#include "package/package_metadata.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "model/tool_error.hpp"
#include "model/utf8_text.hpp"
#include "package/package_format.hpp"
#include "platform/environment.hpp"

namespace make_bundle {

namespace {

bool isLowerOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Debian's rule for a package name, stricter than RPM's: lower case, digits,
// '+', '-' and '.', starting with a letter or digit, two characters or more.
bool isPackageName(std::string_view name) {
  return name.size() >= 2 && isLowerOrDigit(name.front()) && std::all_of(name.begin(), name.end(), [](char c) {
           return isLowerOrDigit(c) || c == '+' || c == '-' || c == '.';
         });
}

// What both a Debian upstream version and an RPM Version take: '-' would
// split off the release, ':' start an epoch.
bool isVersionText(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return isAsciiAlnum(c) || c == '.' || c == '+' || c == '~'; });
}

std::string checkedName(const BundleRequest& request) {
  if (request.package.name) {
    if (!isPackageName(*request.package.name)) {
      throw InputError("the package name " + *request.package.name +
                       " is not one dpkg and rpm take: two or more lower-case letters, digits, '+', '-' and '.', "
                       "starting with a letter or digit");
    }
    return *request.package.name;
  }
  const std::string& identifier = *request.identifier;
  std::string name = identifier.substr(identifier.rfind('.') + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](char c) {
    return c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  if (!isPackageName(name)) {
    throw InputError("the identifier " + identifier + " gives no package name dpkg and rpm take; give --package-name");
  }
  return name;
}

// One line of text a Debian control file or rpm's build recipe carries as it
// is.
void requireLine(const std::string& text, const std::string& what) {
  for (std::string_view rest(text); !rest.empty();) {
    const std::size_t length = utf8SequenceLength(rest);
    if (length == 0 || (length == 1 && (static_cast<unsigned char>(rest.front()) < ' ' || rest.front() == '\x7f'))) {
      throw InputError(what + " must be one line of UTF-8 text without control characters");
    }
    rest.remove_prefix(length);
  }
}

// A line of the long description: rpm reads a line starting with '%' as a
// section or a conditional of its build recipe and drops one starting with
// '#' as a comment, whatever escapes it; Debian reserves a leading '.'.
void requireDescriptionLine(const std::string& line, const std::string& option) {
  requireLine(line, "each line of " + option);
  if (line.starts_with('%') || line.starts_with('#') || line.starts_with('.')) {
    throw InputError("each line of " + option + " must not start with '" + line.substr(0, 1) +
                     "', which rpm's build recipe or Debian's control file would not read as text");
  }
}

// Both formats take any length; the package file's name, which holds the
// version and the release, must fit a file name.
constexpr std::size_t kLongestVersion = 64;

std::string trimmedOfSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// "NAME <ADDRESS>", as Debian's Maintainer field and RPM's Packager have it.
bool isMaintainer(std::string_view text) {
  const auto open = text.find('<');
  return open != std::string_view::npos && open > 0 && text.ends_with('>') &&
         text.find('@', open) != std::string_view::npos && text.find('>') == text.size() - 1 &&
         !trimmedOfSpaces(text.substr(0, open)).empty();
}

std::string checkedMaintainer(const std::optional<std::string>& given) {
  std::string maintainer;
  if (given) {
    maintainer = *given;
  } else {
    // Debian's own tools take the same two variables.
    const std::string name = platform::environmentVariable("DEBFULLNAME").value_or("");
    const std::string address = platform::environmentVariable("DEBEMAIL").value_or("");
    maintainer = address.find('<') != std::string::npos ? address : name + " <" + address + ">";
    if (name.empty() && address.find('<') == std::string::npos) {
      throw InputError("a package needs a --maintainer 'NAME <ADDRESS>', or DEBFULLNAME and DEBEMAIL set");
    }
  }
  requireLine(maintainer, "--maintainer");
  if (!isMaintainer(maintainer)) {
    throw InputError("--maintainer takes a name and an e-mail address, such as 'Jane Doe <jane@example.com>'");
  }
  return maintainer;
}

}  // namespace

PackageMetadata packageMetadata(const BundleRequest& request, const std::string& applicationName) {
  const PackageRequest& package = request.package;
  PackageMetadata metadata;
  metadata.name = checkedName(request);
  metadata.version = request.appVersion.value_or("1.0");
  if (metadata.version.size() > kLongestVersion) {
    throw InputError("the version given with --app-version is longer than " + std::to_string(kLongestVersion) +
                     " characters");
  }
  if (!isVersionText(metadata.version) || !isDigit(metadata.version.front())) {
    throw InputError("the version " + metadata.version +
                     " is not one dpkg and rpm take: it must start with a digit and hold only letters, digits, '.', "
                     "'+' and '~'");
  }
  metadata.release = package.release.value_or("1");
  if (metadata.release.size() > kLongestVersion) {
    throw InputError("--package-release is longer than " + std::to_string(kLongestVersion) + " characters");
  }
  if (!isVersionText(metadata.release)) {
    throw InputError("--package-release " + metadata.release +
                     " is not one dpkg and rpm take: letters, digits, '.', '+' and '~'");
  }
  // A package that installs names who answers for it; an AppImage alone
  // needs no maintainer.
  const bool installing = std::any_of(package.formats.begin(), package.formats.end(),
                                      [](const PackageFormat* format) { return format->installs(); });
  if (installing || package.maintainer) metadata.maintainer = checkedMaintainer(package.maintainer);

  const std::string description =
      // Not starting with the name, which lintian takes for the package's.
      package.description.value_or(request.comment.value_or("Java application " + applicationName));
  const std::string option = package.description || !request.comment ? "--description" : "--comment";
  std::vector<std::string> lines;
  std::string line;
  for (const char c : description + "\n") {
    if (c != '\n') {
      line += c;
      continue;
    }
    requireLine(line, "each line of " + option);
    lines.push_back(trimmedOfSpaces(line));
    line.clear();
  }
  metadata.summary = lines.front();
  if (metadata.summary.empty()) throw InputError("--description must start with a line of text, its summary");
  metadata.details.assign(lines.begin() + 1, lines.end());
  for (const auto& detail : metadata.details) requireDescriptionLine(detail, option);
  while (!metadata.details.empty() && metadata.details.back().empty()) metadata.details.pop_back();
  // Debian wants more than the summary.
  if (metadata.details.empty()) {
    metadata.details.push_back(applicationName + ", a Java application installed as a bundle in /opt/" + metadata.name +
                               ".");
  }

  metadata.section = package.section.value_or("misc");
  const auto& section = metadata.section;
  if (section.empty() || !isLowerOrDigit(section.front()) ||
      !std::all_of(section.begin(), section.end(), [](char c) { return isLowerOrDigit(c) || c == '/' || c == '-'; })) {
    throw InputError("--section takes an archive section such as misc, games or contrib/utils");
  }
  metadata.license = package.license.value_or("unknown");
  requireLine(metadata.license, "--license");
  if (trimmedOfSpaces(metadata.license).empty()) throw InputError("--license takes a licence's name, such as GPL-3+");

  if (package.command) {
    const std::string& command = *package.command;
    if (command.empty() || command.front() == '.' || command.front() == '-' ||
        !std::all_of(command.begin(), command.end(),
                     [](char c) { return isAsciiAlnum(c) || c == '.' || c == '_' || c == '+' || c == '-'; })) {
      throw InputError("--command takes a command's name of letters, digits, '.', '_', '+' and '-'");
    }
    metadata.command = command;
  }
  return metadata;
}

}  // namespace make_bundle
