/*
 * Turns a DesktopEntry into the text of a .desktop file, swaps the window class in such a text,
 * and works out the user's and system's data and configuration folders. Text values pass through
 * one escaping step, which throws InputError on text an entry cannot carry, so a bad value yields
 * no partial entry. Replacing the window class relies on the layout the writer produces, with
 * StartupWMClass on a line of its own after a line break. The folder functions read the
 * environment on each call and keep nothing between calls.
 */
#include "desktop/desktop_entry.hpp"

#include <algorithm>
#include <string_view>

#include "model/tool_error.hpp"
#include "model/utf8_text.hpp"
#include "platform/environment.hpp"
#include "platform/paths.hpp"

namespace make_bundle {

namespace {

// A value with the escapes every string value of a desktop entry takes:
// \\, \n, \t and \r.
std::string escaped(const std::string& text, const std::string& what) {
  std::string out;
  for (std::string_view rest(text); !rest.empty();) {
    const std::size_t length = utf8SequenceLength(rest);
    const char c = rest.front();
    // A length of 0 has to be refused here, not only because the text is unfit: removing a prefix
    // of 0 bytes below would never end the loop.
    if (length == 0 ||
        (length == 1 && (static_cast<unsigned char>(c) < ' ' || c == '\x7f') && c != '\n' && c != '\t' && c != '\r')) {
      throw InputError(what + " cannot go into a desktop entry: it is not UTF-8 text without control characters");
    }
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out.append(rest.substr(0, length));
    }
    rest.remove_prefix(length);
  }
  return out;
}

// One argument of Exec, quoted whole: inside the quotes ", `, $ and \ take
// a backslash, and % is doubled everywhere in Exec. The string escapes come
// on top, so a literal backslash ends up as four.
std::string execArgument(const std::string& argument) {
  // For example, /opt/a$b 5% becomes "/opt/a\$b 5%%" here, and escaped then doubles the backslash,
  // giving "/opt/a\\$b 5%%" in the file.
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  return quoted + "\"";
}

// A list value: each item, escaped, followed by ';'.
std::string listValue(const std::vector<std::string>& items, const std::string& what) {
  std::string value;
  for (const auto& item : items) value += escaped(item, what + " " + item) + ";";
  return value;
}

// The leading line break ties a search to the start of a line. A value that contains
// StartupWMClass= cannot match, since escaped writes a line break inside a value as a backslash
// and n.
constexpr std::string_view kWindowClassKey = "\nStartupWMClass=";

std::string windowClassLine(const std::string& windowClass) {
  return std::string(kWindowClassKey.substr(1)) + escaped(windowClass, "the window class " + windowClass) + "\n";
}

}  // namespace

std::string desktopEntryText(const DesktopEntry& entry) {
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + escaped(entry.name, "the name " + entry.name) + "\n";
  if (entry.comment) text += "Comment=" + escaped(*entry.comment, "the comment") + "\n";
  const std::string executable = entry.executable.string();
  // Quoting comes first and escaping second, as a reader undoes them in the opposite order. The %F
  // stays outside both, or its % would be doubled and no longer be a field code.
  text += "Exec=" + escaped(execArgument(executable), "the path " + executable) + " %F\n";
  if (entry.icon) text += "Icon=" + escaped(entry.icon->string(), "the path " + entry.icon->string()) + "\n";
  text += entry.terminal ? "Terminal=true\n" : "Terminal=false\n";
  if (!entry.mimeTypes.empty()) text += "MimeType=" + listValue(entry.mimeTypes, "the MIME type") + "\n";
  if (!entry.categories.empty()) text += "Categories=" + listValue(entry.categories, "the category") + "\n";
  text += windowClassLine(entry.windowClass);
  return text;
}

// The text must hold the key's line. Everything before and after that line is kept byte for byte.
std::string withWindowClass(const std::string& text, const std::string& windowClass) {
  // The key's line, after the line break that leads it.
  const auto start = text.rfind(kWindowClassKey) + 1;
  return text.substr(0, start) + windowClassLine(windowClass) + text.substr(text.find('\n', start) + 1);
}

bool isWindowClass(const std::string& windowClass) {
  // These have to be refused before the trial below: escaped accepts line breaks, tabs and
  // carriage returns by writing them as escapes, and lets an empty text through.
  if (windowClass.empty() || windowClass.find_first_of("\n\t\r") != std::string::npos) return false;
  try {
    // Built only to see whether it throws, so this check and the writer cannot disagree on control
    // characters or UTF-8.
    windowClassLine(windowClass);
    return true;
  } catch (const InputError&) {
    return false;
  }
}

// For example, com.example.Main gives com-example-Main; a name without dots comes back unchanged.
std::string awtWindowClass(const std::string& mainClass) {
  std::string windowClass = mainClass;
  std::replace(windowClass.begin(), windowClass.end(), '.', '-');
  return windowClass;
}

std::filesystem::path userDataHome() {
  const auto dataHome = platform::environmentVariable("XDG_DATA_HOME");
  // The base directory rules ignore a relative path.
  return dataHome && dataHome->starts_with('/') ? std::filesystem::path(*dataHome)
                                                : std::filesystem::path(platform::homeDirectory()) / ".local/share";
}

namespace {

// Splits at colons and keeps the order. The fallback serves only an unset or empty variable, so
// one that holds nothing but relative paths gives an empty list.
std::vector<std::filesystem::path> folderList(const char* variable, const char* fallback) {
  std::string list = platform::environmentVariable(variable).value_or("");
  if (list.empty()) list = fallback;
  std::vector<std::filesystem::path> folders;
  // With "/a::b:/c" the pieces are /a, an empty one, b and /c, of which /a and /c are kept. The
  // last piece ends at the list's size, 8, which moves start to 9 and ends the loop.
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t end = std::min(list.find(':', start), list.size());
    const std::string folder = list.substr(start, end - start);
    if (folder.starts_with('/')) folders.emplace_back(folder);
    start = end + 1;
  }
  return folders;
}

}  // namespace

std::vector<std::filesystem::path> systemDataFolders() {
  return folderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
}

std::filesystem::path userConfigHome() {
  const std::string configHome = platform::environmentVariable("XDG_CONFIG_HOME").value_or("");
  return configHome.starts_with('/') ? std::filesystem::path(configHome)
                                     : std::filesystem::path(platform::homeDirectory()) / ".config";
}

std::vector<std::filesystem::path> systemConfigFolders() { return folderList("XDG_CONFIG_DIRS", "/etc/xdg"); }

std::filesystem::path installedEntryPath(const std::string& identifier) {
  return userDataHome() / "applications" / (identifier + ".desktop");
}

}  // namespace make_bundle
