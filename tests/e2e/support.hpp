#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

// Built artefacts, from the build system.
fs::path launcherBinary();
fs::path javaHomeBinary();
fs::path stubJliLibrary();
fs::path outputDirectory();                     // where tests keep screenshots and logs
fs::path javaFixture(const std::string& name);  // probe.jar, deploy.jar, ...
fs::path jdkHome();                             // the machine's JDK 17

// A fresh folder under the build tree, removed when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A value for Info.plist; dictionaries and arrays nest.
struct PlistValue {
  enum class Kind { string, boolean, integer, array, dictionary } kind = Kind::string;
  std::string text;
  bool flag = false;
  long long number = 0;
  std::vector<PlistValue> items;  // array elements, or dictionary values
  std::vector<std::string> keys;  // dictionary keys, one per item

  static PlistValue str(std::string s);
  static PlistValue boolean(bool b);
  static PlistValue integer(long long n);
  static PlistValue array(std::vector<PlistValue> items);
  static PlistValue stringArray(const std::vector<std::string>& items);
  static PlistValue dict(std::vector<std::pair<std::string, PlistValue>> entries);
};

// Serializes a dictionary as an XML (or binary) plist.
std::string plistBytes(const std::vector<std::pair<std::string, PlistValue>>& entries, bool binary = false);

// An application bundle X.app with the real launcher in Contents/MacOS.
class BundleBuilder {
 public:
  explicit BundleBuilder(const fs::path& bundlePath);
  BundleBuilder& set(const std::string& key, PlistValue value);
  BundleBuilder& remove(const std::string& key);
  // Writes Contents/Info.plist (XML) from the keys set so far.
  BundleBuilder& writeInfo(bool binary = false);
  // Writes Contents/Info.plist with these exact bytes.
  BundleBuilder& writeRawInfo(const std::string& bytes);
  BundleBuilder& writeFile(const std::string& relativePath, const std::string& bytes, bool executable = false);
  // Puts the stub libjli.so at Contents/PlugIns/<runtime>/<subdirectory>/libjli.so.
  BundleBuilder& addStubRuntime(const std::string& runtime, const std::string& subdirectory);
  // Puts the built java_home beside the launcher.
  BundleBuilder& addJavaHome();

  [[nodiscard]] const fs::path& path() const { return path_; }
  [[nodiscard]] fs::path executable() const;

 private:
  fs::path path_;
  std::vector<std::pair<std::string, PlistValue>> entries_;
};

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal
};

struct RunOptions {
  std::vector<std::string> arguments;                     // after argument 0
  std::map<std::string, std::optional<std::string>> env;  // nullopt removes
  fs::path workingDirectory;                              // empty: unchanged
  int timeoutSeconds = 60;
  std::optional<unsigned> asUser;                     // run with this real and effective user ID
  std::vector<int> blockedSignals;                    // the program starts with these blocked
  std::vector<int> ignoredSignals;                    // and these ignored, as under nohup
  std::vector<int> closedStreams;                     // of 0, 1 and 2: closed before the program starts
  std::vector<std::pair<int, unsigned long>> limits;  // setrlimit resource and value, soft and hard
  bool ownProcessGroup = false;                       // leads a process group, as a terminal's job does
  // Called with the program's process ID once it has started.
  std::function<void(int)> started;
};

// Runs a program with a small environment (PATH, HOME and TMPDIR as the
// caller has them, LANG=C.UTF-8; no DISPLAY) plus options.env; kills it after
// the timeout.
RunResult run(const fs::path& program, const RunOptions& options = {});

std::string readFile(const fs::path& path);

// A virtual X server for tests that need a display, on a free display number.
// It keeps its state (held keys included) when its last client leaves.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  [[nodiscard]] const std::string& name() const { return name_; }  // ":N"
  // Saves the whole screen as a PNG.
  void screenshot(const fs::path& png) const;

 private:
  int pid_ = -1;
  std::string name_;
};

// An X display that takes connections and never answers: an abstract UNIX
// socket at a free display number, listening and never accepting, so nothing
// lands in /tmp.
class SilentDisplay {
 public:
  SilentDisplay();
  ~SilentDisplay();
  SilentDisplay(const SilentDisplay&) = delete;
  SilentDisplay& operator=(const SilentDisplay&) = delete;
  [[nodiscard]] const std::string& name() const { return name_; }  // ":N"

 private:
  int socket_ = -1;
  std::string name_;
};

// The values of the lines "<prefix>:<value>" that the probe application
// printed, in order, with its escapes undone.
std::vector<std::string> probeValues(const std::string& out, const std::string& prefix);
// The value of the system property the probe reported, if it had one.
std::optional<std::string> probeProperty(const std::string& out, const std::string& name);

// One JLI_Launch call as the stub runtime recorded it: name=value lines.
struct StubCall {
  std::vector<std::string> argv;
  std::map<std::string, std::string> fields;  // jargv[0], appclassv[0], pname, ...
};
std::vector<StubCall> readStubCalls(const fs::path& record);

}  // namespace e2e
