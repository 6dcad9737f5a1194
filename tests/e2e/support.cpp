/*
 * Builds bundles on disk, runs programs in a controlled environment and reads back what they
 * report. BundleBuilder collects plist entries in memory until writeInfo turns them into
 * Info.plist through libplist, while its file methods write at once. run() forks, sets the child
 * up as RunOptions asks and gathers both output streams until they close or time runs out. The
 * probe and stub readers then undo the escaping in the recorded text. Two display classes give
 * programs either a working X server or one that accepts connections and stays silent.
 */
#include "support.hpp"

#include <fcntl.h>
#include <grp.h>
#include <plist/plist.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace e2e {

fs::path launcherBinary() { return LAUNCHER_BINARY; }
fs::path javaHomeBinary() { return JAVA_HOME_BINARY; }
fs::path stubJliLibrary() { return STUB_JLI_LIBRARY; }
fs::path javaFixture(const std::string& name) { return fs::path(JAVA_FIXTURES_DIRECTORY) / name; }
fs::path jdkHome() { return JDK_HOME; }
// Creating a folder that already exists is no error, so callers may ask for it repeatedly.
fs::path outputDirectory() {
  fs::create_directories(E2E_OUTPUT_DIRECTORY);
  return E2E_OUTPUT_DIRECTORY;
}

TempDir::TempDir() {
  // Under the system's temporary folder: tests that run as another user
  // need every folder above the bundle to be open to them.
  std::random_device random;
  for (;;) {
    path_ = fs::temp_directory_path() / ("launcher_e2e_" + std::to_string(random()));
    // Returns false if the folder already exists, and another number is drawn, so no two tests
    // share a folder. Other failures throw and end the loop.
    if (fs::create_directory(path_)) break;
  }
  // Readable by the unprivileged user some tests run as.
  fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
}

TempDir::~TempDir() {
  // The overload with an error code reports failure without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

PlistValue PlistValue::str(std::string s) {
  PlistValue v;
  v.kind = Kind::string;
  v.text = std::move(s);
  return v;
}
PlistValue PlistValue::boolean(bool b) {
  PlistValue v;
  v.kind = Kind::boolean;
  v.flag = b;
  return v;
}
PlistValue PlistValue::integer(long long n) {
  PlistValue v;
  v.kind = Kind::integer;
  v.number = n;
  return v;
}
PlistValue PlistValue::array(std::vector<PlistValue> items) {
  PlistValue v;
  v.kind = Kind::array;
  v.items = std::move(items);
  return v;
}
PlistValue PlistValue::stringArray(const std::vector<std::string>& items) {
  std::vector<PlistValue> values;
  for (const auto& item : items) values.push_back(str(item));
  return array(std::move(values));
}
// Keys and items run in parallel: keys[i] names items[i]. toNode pairs them by index, so both have
// to grow together.
PlistValue PlistValue::dict(std::vector<std::pair<std::string, PlistValue>> entries) {
  PlistValue v;
  v.kind = Kind::dictionary;
  for (auto& [key, item] : entries) {
    v.keys.push_back(key);
    v.items.push_back(std::move(item));
  }
  return v;
}

namespace {

// Converts the tree recursively. Arrays and dictionaries take over the nodes put into them, so the
// caller frees only the root.
plist_t toNode(const PlistValue& value) {
  switch (value.kind) {
    case PlistValue::Kind::string:
      return plist_new_string(value.text.c_str());
    case PlistValue::Kind::boolean:
      return plist_new_bool(value.flag ? 1 : 0);
    case PlistValue::Kind::integer:
      return plist_new_uint(static_cast<uint64_t>(value.number));
    case PlistValue::Kind::array: {
      plist_t array = plist_new_array();
      for (const auto& item : value.items) plist_array_append_item(array, toNode(item));
      return array;
    }
    case PlistValue::Kind::dictionary: {
      plist_t dict = plist_new_dict();
      for (std::size_t i = 0; i < value.keys.size(); ++i) {
        plist_dict_set_item(dict, value.keys[i].c_str(), toNode(value.items[i]));
      }
      return dict;
    }
  }
  return nullptr;
}

// Makes the folders above the file as needed and replaces any earlier content. A file that cannot
// be opened leaves the stream failed, which ends in the exception.
void writeBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

std::string plistBytes(const std::vector<std::pair<std::string, PlistValue>>& entries, bool binary) {
  plist_t root = toNode(PlistValue::dict(entries));
  char* data = nullptr;
  uint32_t length = 0;
  if (binary) {
    plist_to_bin(root, &data, &length);
  } else {
    plist_to_xml(root, &data, &length);
  }
  // Copied by length, because the binary format may contain NUL bytes. The library allocated the
  // buffer, so it is freed separately from the tree.
  std::string bytes(data, length);
  std::free(data);
  plist_free(root);
  return bytes;
}

// A file that cannot be opened gives an empty string, not an exception.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

// One pass from left to right takes a backslash and its follower together, so an escaped backslash
// before an n gives a backslash and an n, not a newline. A lone backslash at the end is kept.
std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      out += text[i + 1] == 'n' ? '\n' : text[i + 1];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> probeValues(const std::string& out, const std::string& prefix) {
  std::vector<std::string> values;
  std::istringstream lines(out);
  const std::string head = prefix + ":";
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(head)) values.push_back(unescape(line.substr(head.size())));
  }
  return values;
}

// The equals sign is part of the match, so asking for java.home does not find java.home.x. The
// first match wins, and further equals signs stay in the value.
std::optional<std::string> probeProperty(const std::string& out, const std::string& name) {
  for (const auto& value : probeValues(out, "prop")) {
    if (value.starts_with(name + "=")) return value.substr(name.size() + 1);
  }
  return std::nullopt;
}

// The stub writes a newline inside a value as an escape, so a value cannot break the record into
// false lines.
std::vector<StubCall> readStubCalls(const fs::path& record) {
  std::vector<StubCall> calls;
  std::istringstream lines(readFile(record));
  for (std::string line; std::getline(lines, line);) {
    if (line == "call") {
      calls.emplace_back();
      continue;
    }
    if (calls.empty()) continue;
    // Only the first equals sign separates name and value, since options such as -Dkeep=1 contain
    // their own.
    const auto eq = line.find('=');
    const std::string name = line.substr(0, eq);
    const std::string value = unescape(line.substr(eq + 1));
    // The bracket matters: the count line argv=3 and the jargv items fail this test and land in
    // fields.
    if (name.starts_with("argv[")) {
      calls.back().argv.push_back(value);
    } else {
      calls.back().fields[name] = value;
    }
  }
  return calls;
}

// The folder has to exist before the copy. An executable left there by an earlier bundle is
// overwritten.
BundleBuilder::BundleBuilder(const fs::path& bundlePath) : path_(bundlePath) {
  fs::create_directories(path_ / "Contents/MacOS");
  fs::copy_file(launcherBinary(), executable(), fs::copy_options::overwrite_existing);
}

BundleBuilder& BundleBuilder::set(const std::string& key, PlistValue value) {
  // Removing first keeps each key unique; a key set again moves to the end of the entries.
  remove(key);
  entries_.emplace_back(key, std::move(value));
  return *this;
}

BundleBuilder& BundleBuilder::remove(const std::string& key) {
  std::erase_if(entries_, [&](const auto& entry) { return entry.first == key; });
  return *this;
}

// Writes the entries as they are now. A later set() or remove() reaches the disk only through
// another call.
BundleBuilder& BundleBuilder::writeInfo(bool binary) { return writeRawInfo(plistBytes(entries_, binary)); }

BundleBuilder& BundleBuilder::writeRawInfo(const std::string& bytes) {
  writeBytes(path_ / "Contents/Info.plist", bytes);
  return *this;
}

BundleBuilder& BundleBuilder::writeFile(const std::string& relativePath, const std::string& bytes, bool executable) {
  const fs::path target = path_ / relativePath;
  writeBytes(target, bytes);
  if (executable) {
    // Adds the execute bits and leaves the read and write bits alone.
    fs::permissions(target, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
  }
  return *this;
}

// With runtime "rt" and subdirectory "Contents/Home/lib" the library lands in
// Contents/PlugIns/rt/Contents/Home/lib/libjli.so.
BundleBuilder& BundleBuilder::addStubRuntime(const std::string& runtime, const std::string& subdirectory) {
  const fs::path folder = path_ / "Contents/PlugIns" / runtime / subdirectory;
  fs::create_directories(folder);
  fs::copy_file(stubJliLibrary(), folder / "libjli.so", fs::copy_options::overwrite_existing);
  return *this;
}

BundleBuilder& BundleBuilder::addJavaHome() {
  fs::copy_file(javaHomeBinary(), path_ / "Contents/MacOS/java_home", fs::copy_options::overwrite_existing);
  return *this;
}

fs::path BundleBuilder::executable() const { return path_ / "Contents/MacOS/launcher"; }

namespace {

// Owns both ends, with -1 for one that is closed. Code that closes an end by hand has to set it to
// -1, or the destructor closes that number again, perhaps by then another file's.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the started program, which holds only
    // the copies made by dup2. A stray write end would delay end of file.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
};

// Starts from nothing and takes over only the variables named here, so the caller's DISPLAY, for
// one, does not get through. The test's own settings come last and can replace or, without a
// value, remove what was set before.
std::vector<std::string> buildEnvironment(const RunOptions& options) {
  std::map<std::string, std::string> env;
  // The sanitizers' settings reach instrumented programs.
  for (const char* name : {"PATH", "HOME", "TMPDIR", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env[name] = value;
  }
  if (env.find("PATH") == env.end()) env["PATH"] = "/usr/local/bin:/usr/bin:/bin";
  // The same locale whatever the caller's: a JVM decodes its arguments and
  // file names by it, and the launcher picks its texts by it.
  env["LANG"] = "C.UTF-8";
  for (const auto& [name, value] : options.env) {
    if (value) {
      env[name] = *value;
    } else {
      env.erase(name);
    }
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  return entries;
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
  Pipe ready;
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::dup2(ready.write, 3);
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset", nullptr);
    ::_exit(127);
  }
  pid_ = pid;
  ::close(ready.write);
  // With the parent's write end closed, a server that fails to start shows as end of file instead
  // of a wait for the timeout.
  ready.write = -1;
  // Xvfb writes the display number once it accepts clients.
  std::string number;
  pollfd fd{ready.read, POLLIN, 0};
  // Reads a byte at a time up to the newline, so "99" and a newline give the name ":99". The 20
  // seconds apply to each wait. Timeout and early end both leave number empty if nothing came.
  while (::poll(&fd, 1, 20000) > 0) {
    char c = 0;
    if (::read(ready.read, &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  if (number.empty()) throw std::runtime_error("Xvfb did not start (is it installed?)");
  name_ = ":" + number;
}

// Waiting after the signal reaps the server, so no zombie stays behind and it is gone before the
// test continues.
VirtualDisplay::~VirtualDisplay() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

void VirtualDisplay::screenshot(const fs::path& png) const {
  RunOptions options;
  // The display is passed as an argument because run() does not hand on the caller's DISPLAY.
  options.arguments = {"-display", name_, "-window", "root", png.string()};
  run("/usr/bin/import", options);
}

// Listens without accepting: the kernel completes connections from the backlog, and clients then
// wait for an answer that does not come. Numbers are tried from 4000 until one is free.
SilentDisplay::SilentDisplay() {
  for (int number = 4000; number < 5000 && name_.empty(); ++number) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) throw std::runtime_error("socket");
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A leading zero byte puts the name in Linux's abstract namespace, where the length counts
    // every byte. For /tmp/.X11-unix/X4000 that is 2 for the family, 1 for the zero and 20 for the
    // path: 23.
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    // A real server's socket file at that number would be tried next.
    if (::access(path.c_str(), F_OK) != 0 && ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::listen(descriptor, 8) == 0) {
      socket_ = descriptor;
      name_ = ":" + std::to_string(number);
    } else {
      ::close(descriptor);
    }
  }
  if (name_.empty()) throw std::runtime_error("no free display number for a silent display");
}

// An abstract name vanishes with its socket, so there is no file to remove.
SilentDisplay::~SilentDisplay() { ::close(socket_); }

RunResult run(const fs::path& program, const RunOptions& options) {
  std::vector<std::string> args{program.string()};
  args.insert(args.end(), options.arguments.begin(), options.arguments.end());
  // The pointers lead into the strings of args, and those of envp into envEntries; neither vector
  // may change before execve.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  auto envEntries = buildEnvironment(options);
  std::vector<char*> envp;
  for (auto& entry : envEntries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  Pipe input;
  Pipe output;
  Pipe error;
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::dup2(input.read, 0);
    ::dup2(output.write, 1);
    ::dup2(error.write, 2);
    // Each failed step of the set-up has its own exit code, from 124 to 127, which the caller sees
    // as the program's status. The folder is entered before the change of user, with the caller's
    // rights.
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) ::_exit(126);
    if (options.asUser) {
      const gid_t gid = *options.asUser;
      // Groups go first and the user last: once the user is unprivileged, the process may no
      // longer change its groups.
      if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
          ::setresuid(*options.asUser, *options.asUser, *options.asUser) != 0) {
        ::_exit(125);
      }
    }
    // Blocked and ignored signals survive execve. Setting the whole mask also clears what the test
    // process had blocked itself.
    sigset_t blocked;
    ::sigemptyset(&blocked);
    for (const int signal : options.blockedSignals) ::sigaddset(&blocked, signal);
    ::sigprocmask(SIG_SETMASK, &blocked, nullptr);
    for (const int signal : options.ignoredSignals) ::signal(signal, SIG_IGN);
    if (options.ownProcessGroup) ::setpgid(0, 0);
    for (const auto& [resource, value] : options.limits) {
      const rlimit limit{value, value};
      if (::setrlimit(static_cast<__rlimit_resource_t>(resource), &limit) != 0) ::_exit(124);
    }
    // Comes after the dup2 calls, which would open the streams again.
    for (const int fd : options.closedStreams) ::close(fd);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  // Parent and child both set the group, so it exists whichever runs first, and before started is
  // told the process number.
  if (options.ownProcessGroup) ::setpgid(pid, pid);
  // Runs before any output is read and before the timeout begins to count.
  if (options.started) options.started(pid);
  ::close(input.write);
  // The program finds end of file on its standard input at once. The write ends below have to be
  // closed too, or the reads would not see the output end.
  input.write = -1;
  ::close(output.write);
  output.write = -1;
  ::close(error.write);
  error.write = -1;

  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  // Both streams are watched together; reading one to its end first could block the program on the
  // other's full pipe.
  pollfd fds[2] = {{output.read, POLLIN, 0}, {error.read, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  bool timedOut = false;
  while (open > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    // An interrupted poll goes round again, with the time left worked out anew so that
    // interruptions do not extend the deadline.
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll skips negative descriptors, so a finished stream is left out while the other goes
        // on. An interrupted read keeps its stream open.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  // Has to precede waitpid, which would otherwise wait for a program that may not end. The process
  // is not reaped yet, so its number still belongs to it.
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A death by signal is reported as shells do it: SIGKILL, number 9, gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (timedOut) result.err += "\n[killed after timeout]";
  return result;
}

}  // namespace e2e
