#include "platform/privileges.hpp"

namespace platform {
namespace {

// The text as an AppleScript string literal.
std::string appleScriptString(const std::string& text) {
  std::string literal = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') literal += '\\';
    literal += c;
  }
  return literal + "\"";
}

}  // namespace

// AppleScript's "do shell script … with administrator privileges" asks for
// an administrator's password and runs the command line as root. It waits
// for the command's output to end, so the relaunched program goes to the
// background with its streams on /dev/null; each word is quoted for the
// shell, then the line for AppleScript, so a path stays one literal word
// whatever it holds.
std::vector<std::string> administratorLaunchCommand(const std::string& executablePath,
                                                    const std::vector<std::string>& arguments) {
  std::vector<std::string> words{executablePath};
  words.insert(words.end(), arguments.begin(), arguments.end());
  const std::string line = shellCommandLine(words) + " </dev/null >/dev/null 2>&1 &";
  return {"osascript", "-e", "do shell script " + appleScriptString(line) + " with administrator privileges"};
}

}  // namespace platform
