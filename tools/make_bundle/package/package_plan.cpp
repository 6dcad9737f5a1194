#include "package/package_plan.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "bundle_layout.hpp"
#include "desktop/icon.hpp"
#include "files/program_path.hpp"
#include "model/java_version.hpp"
#include "model/tool_error.hpp"
#include "model/utf8_text.hpp"
#include "platform/environment.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// The hicolor theme's folders for application icons.
constexpr auto kIconSizes = std::to_array<std::uint32_t>({16, 22, 24, 32, 36, 48, 64, 72, 96, 128, 192, 256, 512});

std::string sizeList() {
  std::string list;
  for (const auto size : kIconSizes) list += (list.empty() ? "" : ", ") + std::to_string(size);
  return list;
}

// Where the desktop looks for the icon named identifier.
fs::path iconTarget(const fs::path& icon, const std::string& identifier) {
  const IconImage image = readIcon(icon);
  if (image.extension == "svg") return "/usr/share/icons/hicolor/scalable/apps/" + identifier + ".svg";
  if (image.extension == "xpm") return "/usr/share/pixmaps/" + identifier + ".xpm";
  const std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
  // Only a square image of a listed size passes: 48x48 goes to hicolor/48x48/apps, while 48x32 and
  // 50x50 are both refused, the first for its shape and the second for its size.
  if (image.width != image.height || std::find(kIconSizes.begin(), kIconSizes.end(), image.width) == kIconSizes.end()) {
    throw InputError("the icon " + icon.string() + " is " + size +
                     " pixels, a size the icon theme has no folder for: give a square PNG of " + sizeList() +
                     " pixels, or an SVG");
  }
  return "/usr/share/icons/hicolor/" + size + "/apps/" + identifier + ".png";
}

// What the format's tools say the machine is.
std::string packageArchitecture(const PackageFormat& format, const fs::path& folder) {
  std::string architecture = format.askArchitecture(folder);
  while (!architecture.empty() && architecture.back() == '\n') architecture.pop_back();
  // Checked after the line breaks are stripped, so an answer of nothing but line breaks is refused
  // too and cannot end up as an empty part of a file name.
  if (architecture.empty()) throw InputError("the package tools could not tell the machine's architecture");
  return architecture;
}

// The path as one line of text: each control character and each byte that
// is not UTF-8 as \xHH.
std::string printablePath(std::string_view path) {
  std::string out;
  while (!path.empty()) {
    const std::size_t length = utf8SequenceLength(path);
    const auto byte = static_cast<unsigned char>(path.front());
    // A length of 0 marks a byte that starts no valid sequence, and a length of 1 is plain ASCII.
    // A backslash is doubled so that it cannot be mistaken for the start of an escape.
    if (length == 0 || (length == 1 && (byte < ' ' || byte == 0x7f || byte == '\\'))) {
      constexpr std::string_view kDigits = "0123456789abcdef";
      // The high four bits give the first digit and the low four the second: a line break, 0x0a,
      // comes out as \x0a.
      out += byte == '\\' ? std::string("\\\\") : std::string("\\x") + kDigits[byte >> 4U] + kDigits[byte & 0xfU];
      path.remove_prefix(1);
      continue;
    }
    out += path.substr(0, length);
    path.remove_prefix(length);
  }
  return out;
}

// A package file's name must fit a folder's entry.
constexpr std::size_t kLongestFileName = 255;

// The time comes from SOURCE_DATE_EPOCH only if the whole value is a non-negative decimal number
// that fits. An empty value, "12x", "-5" or a number too large falls back to the current time
// without an error.
std::time_t packageTime() {
  if (const auto epoch = platform::environmentVariable("SOURCE_DATE_EPOCH")) {
    long long seconds = 0;
    const char* end = epoch->data() + epoch->size();
    const auto [stop, error] = std::from_chars(epoch->data(), end, seconds);
    if (error == std::errc() && stop == end && seconds >= 0) return static_cast<std::time_t>(seconds);
  }
  return std::time(nullptr);
}

// A line of text as troff shows it: backslashes escaped, and a leading '.'
// or '\'' kept from being read as a request.
std::string troffText(const std::string& line) {
  // The \& prints nothing but takes the first column, where troff looks for a request; without it
  // a line such as ".profile" would vanish from the page.
  std::string out = line.starts_with('.') || line.starts_with('\'') ? "\\&" : "";
  for (const char c : line) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      // An escaped minus stays the ASCII character when shown, where a bare one may be set as a
      // typographic hyphen that cannot be pasted into a shell.
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

std::string manualPage(const PackageMetadata& metadata, const std::string& command) {
  // The date field is left empty, so the page's text does not change with the day it is made.
  std::string page = ".TH \"" + troffText(command) + "\" 1 \"\" \"" + troffText(metadata.version) + "\"\n";
  page += ".SH NAME\n" + troffText(command) + " \\- " + troffText(metadata.summary) + "\n";
  page += ".SH SYNOPSIS\n.B " + troffText(command) + "\n[\\fIFILE\\fR]...\n";
  page += ".SH DESCRIPTION\n";
  // An empty line of the description becomes a paragraph break, as a request of its own; the .PP
  // after the loop then separates the description from the closing sentence, and is left out when
  // there is no description.
  for (const auto& line : metadata.details) page += line.empty() ? ".PP\n" : troffText(line) + "\n";
  if (!metadata.details.empty()) page += ".PP\n";
  page += "Starts the application, which opens the files given.\n";
  return page;
}

// The licence's file among those Debian keeps in /usr/share/common-licenses,
// which a copyright file points to rather than copies ("GPL-3+" is GPL-3
// or later); empty for any other licence.
std::string commonLicense(std::string_view license) {
  constexpr auto kCommon =
      std::to_array<std::string_view>({"Apache-2.0", "Artistic", "BSD", "CC0-1.0", "GFDL-1.2", "GFDL-1.3", "GPL-1",
                                       "GPL-2", "GPL-3", "LGPL-2", "LGPL-2.1", "LGPL-3", "MPL-1.1", "MPL-2.0"});
  if (license.ends_with('+')) license.remove_suffix(1);
  return std::find(kCommon.begin(), kCommon.end(), license) != kCommon.end() ? std::string(license) : "";
}

std::string copyrightText(const PackageMetadata& metadata, std::time_t made) {
  // The year is taken in UTC, so the same time gives the same year in every time zone. tm_year
  // counts from 1900, so 124 stands for 2024.
  std::tm utc{};
  ::gmtime_r(&made, &utc);
  constexpr int kEpochYear = 1900;
  // Keeps what stands before " <", the name without its address; a maintainer without that part is
  // used whole.
  const std::string holder = metadata.maintainer.substr(0, metadata.maintainer.find(" <"));
  std::string text = metadata.summary + "\n\nCopyright " + std::to_string(utc.tm_year + kEpochYear) + " " + holder +
                     "\n\nLicense: " + metadata.license + "\n";
  if (const auto common = commonLicense(metadata.license); !common.empty()) {
    text += "\nOn Debian systems, the complete text of this licence is in /usr/share/common-licenses/" + common + ".\n";
  }
  return text;
}

}  // namespace

// A PackageFile has one kind of content, and these three makers keep to that: text here, a source
// to copy in copiedFile, a link's destination in linkFile. The kinds left unset are what
// addPackageFile tests to tell them apart.
PackageFile textFile(fs::path target, std::string text, bool compressed) {
  return {std::move(target), std::nullopt, std::nullopt, std::move(text), compressed};
}

PackageFile copiedFile(fs::path target, fs::path source) {
  return {std::move(target), std::move(source), std::nullopt, "", false};
}

PackageFile linkFile(fs::path target, fs::path to) {
  return {std::move(target), std::nullopt, std::move(to), "", false};
}

// Looks at the last component only, so a file's folders have to be checked as entries of their
// own, as requirePackageableFolder does.
void requirePackageableName(const fs::path& file) {
  const std::string name = file.filename().native();
  bool text = true;
  for (std::string_view rest(name); text && !rest.empty();) {
    const std::size_t length = utf8SequenceLength(rest);
    const auto byte = static_cast<unsigned char>(rest.front());
    text = length > 1 || (length == 1 && byte >= ' ' && byte != 0x7f);
    // An invalid byte has length 0, so at least one byte is dropped to keep the step within the
    // text; the loop then ends because text is false.
    rest.remove_prefix(std::max<std::size_t>(length, 1));
  }
  if (!text) {
    throw InputError("the file " + printablePath(file.native()) +
                     " cannot go into a package: dpkg and rpm take only file names of UTF-8 text without control "
                     "characters");
  }
}

void requirePackageableFolder(const fs::path& folder) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    requirePackageableName(it->path());
  }
}

fs::path installedBundle(const PackageMetadata& metadata, const fs::path& destination) {
  return fs::path("/opt") / metadata.name / destination.filename();
}

PackagePlan planPackages(const BundleRequest& request, PackageMetadata metadata, const PackageInputs& inputs) {
  PackagePlan plan;
  plan.metadata = std::move(metadata);
  // The parameter has been moved from, so everything below reads the metadata through the plan.
  const PackageMetadata& meta = plan.metadata;
  plan.bundle = installedBundle(meta, request.destination);
  plan.made = packageTime();
  plan.console = inputs.console;
  if (request.runtime == RuntimeChoice::installed) plan.installedJava = lowestJavaVersion(request.jvmVersion);

  // The identifier must be set by the time this is called. It names the desktop entry, the icons
  // and the MIME file alike, which is how the desktop matches them.
  const std::string& identifier = *request.identifier;
  plan.desktopEntry = "/usr/share/applications/" + identifier + ".desktop";
  plan.files.push_back(textFile(plan.desktopEntry, inputs.desktopEntry));
  for (const auto& icon : request.icons) {
    PackageFile file = copiedFile(iconTarget(icon, identifier), icon);
    // Two square PNGs of 48 pixels, or two SVGs, would share one target, and one would have to
    // displace the other in the package.
    const bool taken = std::any_of(plan.files.begin(), plan.files.end(),
                                   [&](const PackageFile& other) { return other.target == file.target; });
    if (taken) throw InputError("two icons go to " + file.target.string() + ": give one icon of each size");
    plan.files.push_back(std::move(file));
  }
  if (!inputs.mimePackage.empty()) {
    plan.files.push_back(textFile("/usr/share/mime/packages/" + identifier + ".xml", inputs.mimePackage));
  }
  const fs::path documents = fs::path("/usr/share/doc") / meta.name;
  plan.files.push_back(textFile(documents / "copyright", copyrightText(meta, plan.made)));
  if (meta.command) {
    // The link leads to the launcher's installed place under /opt, not to the bundle being
    // packaged.
    plan.files.push_back(linkFile("/usr/bin/" + *meta.command, inputs.executable));
    plan.files.push_back(
        textFile("/usr/share/man/man1/" + *meta.command + ".1.gz", manualPage(meta, *meta.command), true));
  }

  fs::path folder = request.package.folder.value_or(request.destination.parent_path());
  // A destination given as a bare "X.app" has no parent path, so the packages go to the current
  // folder.
  if (folder.empty()) folder = ".";
  for (const PackageFormat* format : request.package.formats) {
    const std::string architecture = packageArchitecture(*format, folder);
    const std::string name = format->fileName(meta, architecture);
    if (name.size() > kLongestFileName) {
      throw InputError("the package's file name " + name + " is longer than " + std::to_string(kLongestFileName) +
                       " bytes: give a shorter --package-name, --app-version or --package-release");
    }
    plan.packages.push_back({format, architecture, folder / name, std::nullopt});
    // This reference holds only until plan.packages grows again, so addToPlan, which gets both the
    // plan and the package, must not add packages itself.
    PlannedPackage& package = plan.packages.back();
    format->addToPlan(request, inputs, plan, package);
    // Checked only now because beside starts as nullopt and may be set by addToPlan; its name can
    // be longer than the package's own, which passed above.
    if (package.beside && package.beside->filename().native().size() > kLongestFileName) {
      throw InputError("the file name " + package.beside->filename().string() + " is longer than " +
                       std::to_string(kLongestFileName) +
                       " bytes: give a shorter --package-name, --app-version or --package-release");
    }
  }
  return plan;
}

}  // namespace make_bundle
