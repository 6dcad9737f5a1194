// The texts of a package, one between each NUL: description, licence,
// maintainer, version and release, then the file names of the bundle's own
// libraries. Whatever the checks of the metadata let through must come back
// from rpm's build recipe and Debian's control file as it was given, read by
// the rules rpm and dpkg read them by; no user text may start a section, a
// conditional or a macro of the recipe, or a field of the control file.

#include <regex.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "model/tool_error.hpp"
#include "package/deb_package.hpp"
#include "package/package_metadata.hpp"
#include "package/package_plan.hpp"
#include "package/rpm_package.hpp"

namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', from)) {
    out.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  fuzz::require(from == text.size(), "the text ends with a line end");
  return out;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// Whether the line opens a macro with "%{", "%(" or "%[" that it does not
// close: rpm's reader would expand it together with the lines up to where it
// ends, or fail at the end of the recipe. (A backslash at the end of a line
// joins the next one too, but only for the expansion: with no macro open,
// the lines come back as they were, each read on its own.)
bool opensMacro(std::string_view line) {
  int braces = 0;
  int parentheses = 0;
  int brackets = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char next = i + 1 < line.size() ? line[i + 1] : '\0';
    switch (line[i]) {
      case '\\':
        if (next != '\0') ++i;
        break;
      case '%':
        if (next == '{') ++braces;
        if (next == '(') ++parentheses;
        if (next == '[') ++brackets;
        if (next == '{' || next == '(' || next == '[' || next == '%') ++i;
        break;
      case '{':
        if (braces > 0) ++braces;
        break;
      case '}':
        if (braces > 0) --braces;
        break;
      case '(':
        if (parentheses > 0) ++parentheses;
        break;
      case ')':
        if (parentheses > 0) --parentheses;
        break;
      case '[':
        if (brackets > 0) ++brackets;
        break;
      case ']':
        if (brackets > 0) --brackets;
        break;
      default:
        break;
    }
  }
  return braces > 0 || parentheses > 0 || brackets > 0;
}

// The line as rpm's macro expansion leaves it, when the only macros in it are
// "%%" and "%{nil}"; nothing when another would be expanded.
std::optional<std::string> expanded(std::string_view line) {
  std::string out;
  while (!line.empty()) {
    if (line.front() != '%') {
      out += line.front();
      line.remove_prefix(1);
    } else if (line.starts_with("%%")) {
      out += '%';
      line.remove_prefix(2);
    } else if (line.starts_with("%{nil}")) {
      line.remove_prefix(6);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// rpm's sections, which a line starts when it begins with one, in any case,
// followed by a blank or nothing.
bool startsSection(std::string_view line) {
  constexpr auto kSections = std::to_array<std::string_view>({"%package",
                                                              "%prep",
                                                              "%build",
                                                              "%install",
                                                              "%check",
                                                              "%clean",
                                                              "%preun",
                                                              "%postun",
                                                              "%pretrans",
                                                              "%posttrans",
                                                              "%pre",
                                                              "%post",
                                                              "%files",
                                                              "%changelog",
                                                              "%description",
                                                              "%triggerpostun",
                                                              "%triggerprein",
                                                              "%triggerun",
                                                              "%triggerin",
                                                              "%trigger",
                                                              "%verifyscript",
                                                              "%sepolicy",
                                                              "%filetriggerin",
                                                              "%filetrigger",
                                                              "%filetriggerun",
                                                              "%filetriggerpostun",
                                                              "%transfiletriggerin",
                                                              "%transfiletrigger",
                                                              "%transfiletriggerun",
                                                              "%transfiletriggerpostun",
                                                              "%end",
                                                              "%patchlist",
                                                              "%sourcelist",
                                                              "%generate_buildrequires",
                                                              "%conf"});
  return std::any_of(kSections.begin(), kSections.end(), [&](std::string_view section) {
    if (line.size() < section.size()) return false;
    for (std::size_t i = 0; i < section.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(line[i])) != section[i]) return false;
    }
    return line.size() == section.size() || line[section.size()] == ' ' || line[section.size()] == '\t';
  });
}

// A line rpm reads as its own: one starting, after blanks, with '%' (a
// section, a conditional, a directive) or '#' (a comment).
bool isDirective(std::string_view line) {
  const std::string start = trimmed(line);
  return start.starts_with('%') || start.starts_with('#');
}

void checkPattern(const std::string& body, const std::vector<std::string>& libraries) {
  fuzz::require(body.find('%') == std::string::npos, "the library pattern holds no macro");
  regex_t compiled;
  fuzz::require(::regcomp(&compiled, body.c_str(), REG_EXTENDED | REG_NOSUB) == 0, "the library pattern compiles");
  for (const auto& name : libraries) {
    fuzz::require(::regexec(&compiled, name.c_str(), 0, nullptr, 0) == 0, "the library pattern matches each name");
  }
  ::regfree(&compiled);
}

void checkRecipe(const std::string& recipe, const make_bundle::PackageMetadata& meta,
                 const std::vector<std::string>& libraries) {
  const auto recipeLines = lines(recipe);
  std::vector<std::string> description;
  std::vector<std::string> sections;
  bool inDescription = false;
  for (const auto& line : recipeLines) {
    fuzz::require(!opensMacro(line), "no line of the recipe leaves a macro open");
    if (line.starts_with("%global ")) {
      fuzz::require(sections.empty(), "macros are defined before the sections");
      constexpr std::string_view kExclude = "%global __requires_exclude ";
      if (line.starts_with(kExclude)) checkPattern(line.substr(kExclude.size()), libraries);
      continue;
    }
    if (line.starts_with("%defattr(") || line.starts_with("%dir /")) {
      fuzz::require(!sections.empty() && sections.back() == "%files", "file attributes are in %files");
      continue;
    }
    // The recipe's own sections; a '%' of user text is always doubled.
    if (line == "%description" || line == "%install" || line == "%files") {
      sections.push_back(line);
      inDescription = line == "%description";
      continue;
    }
    if (!sections.empty() && sections.back() == "%install") continue;
    const auto text = expanded(line);
    fuzz::require(text.has_value(), "no line of user text carries a macro");
    fuzz::require(!startsSection(*text) && !isDirective(*text),
                  "no line of user text starts a section, a directive or a comment");
    if (inDescription) {
      description.push_back(*text);
    } else if (text->starts_with("Summary:")) {
      fuzz::require(trimmed(text->substr(8)) == trimmed(meta.summary), "the summary reads back as given");
    } else if (text->starts_with("License:")) {
      fuzz::require(trimmed(text->substr(8)) == trimmed(meta.license), "the licence reads back as given");
    } else if (text->starts_with("Packager:")) {
      fuzz::require(trimmed(text->substr(9)) == trimmed(meta.maintainer), "the maintainer reads back as given");
    }
  }
  fuzz::require(sections == std::vector<std::string>{"%description", "%install", "%files"},
                "the recipe has its own sections and no others");
  // rpm drops the blank lines that end a section.
  while (!description.empty() && trimmed(description.back()).empty()) description.pop_back();
  fuzz::require(description == meta.details, "the description reads back line by line");
}

// The control file as dpkg reads it: fields of one line each, continued by
// lines that start with a blank; in a description, " ." is an empty line.
void checkControl(const std::string& control, const make_bundle::PackageMetadata& meta) {
  std::vector<std::pair<std::string, std::vector<std::string>>> fields;
  for (const auto& line : lines(control)) {
    fuzz::require(!line.empty(), "no empty line ends the paragraph early");
    if (line.front() == ' ' || line.front() == '\t') {
      fuzz::require(!fields.empty(), "a continuation line follows a field");
      fields.back().second.push_back(line.substr(1));
      continue;
    }
    const auto colon = line.find(':');
    fuzz::require(colon != std::string::npos && colon > 0, "each other line is a field");
    const std::string name = line.substr(0, colon);
    fuzz::require(std::none_of(fields.begin(), fields.end(), [&](const auto& field) { return field.first == name; }),
                  "each field comes once");
    fields.push_back({name, {trimmed(line.substr(colon + 1))}});
  }
  const auto value = [&](const std::string& name) {
    const auto field = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; });
    fuzz::require(field != fields.end(), "the field is there");
    return field->second;
  };
  fuzz::require(value("Package") == std::vector<std::string>{meta.name}, "the name reads back as given");
  fuzz::require(value("Version") == std::vector<std::string>{meta.version + "-" + meta.release},
                "the version reads back as given");
  fuzz::require(value("Maintainer") == std::vector<std::string>{trimmed(meta.maintainer)},
                "the maintainer reads back as given");
  auto description = value("Description");
  fuzz::require(description.front() == trimmed(meta.summary), "the summary reads back as given");
  description.erase(description.begin());
  for (auto& line : description) {
    fuzz::require(!line.starts_with('.') || line == ".", "no description line is one Debian reserves");
    if (line == ".") line.clear();
  }
  fuzz::require(description == meta.details, "the description reads back line by line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> texts = fuzz::splitOnNul(data, size);
  texts.resize(std::max<std::size_t>(texts.size(), 5));
  make_bundle::BundleRequest request;
  request.identifier = "com.example.App";
  request.destination = "App.app";
  request.package.description = texts[0];
  if (!texts[1].empty()) request.package.license = texts[1];
  request.package.maintainer = texts[2].empty() ? "Jane Doe <jane@example.com>" : texts[2];
  if (!texts[3].empty()) request.appVersion = texts[3];
  if (!texts[4].empty()) request.package.release = texts[4];
  // A file's name is never empty.
  std::vector<std::string> libraries;
  std::copy_if(texts.begin() + 5, texts.end(), std::back_inserter(libraries),
               [](const std::string& name) { return !name.empty(); });

  make_bundle::PackagePlan plan;
  try {
    plan.metadata = make_bundle::packageMetadata(request, "App");
  } catch (const make_bundle::InputError&) {
    return 0;
  }
  plan.files.push_back(make_bundle::textFile("/usr/share/doc/app/copyright", ""));
  const auto& meta = plan.metadata;
  checkRecipe(make_bundle::rpmRecipe(plan, "/work/root", libraries), meta, libraries);
  const make_bundle::PlannedPackage package{&make_bundle::debPackageFormat(), "amd64", "app.deb"};
  checkControl(make_bundle::debianControl(plan, package, "libc6", 1), meta);
  return 0;
}
