/*
 * Runs and inspects programs for the bundle tool's tests, and builds the inputs those tests need.
 * Started and WindowManager each fork a child and own it through pid_, so their destructors can
 * end and reap it. The other checks hand a command to run and read its result, or look directly at
 * folders and /proc. A test starts a child first, then polls: wait() for its end, findWindow for
 * its windows, programsNaming for what is still running.
 */
#include "tool_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "support.hpp"

namespace e2e {

Started::Started(const std::vector<std::string>& arguments, const fs::path& log,
                 const std::map<std::string, std::optional<std::string>>& env)
    : log_(log) {
  std::vector<std::string> args{MAKE_BUNDLE_BINARY};
  args.insert(args.end(), arguments.begin(), arguments.end());
  // Inherited variables that env names are dropped before env's own values are added, so a
  // replaced name never appears twice. With env {"HOME": "/x"}, the inherited HOME=... goes and
  // HOME=/x is appended; a nullopt value only does the dropping.
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    if (!env.contains(variable.substr(0, variable.find('=')))) variables.push_back(variable);
  }
  for (const auto& [name, value] : env) {
    if (value) variables.push_back(name + "=" + *value);
  }
  // These arrays point into the strings of args and variables, which must not change from here to
  // execve. They are built before the fork because the child of a process with several threads
  // must not allocate memory. execve needs the null at the end of each.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    // Both streams share one opening of the log and so one file position, which keeps them from
    // overwriting each other. O_TRUNC drops the output of an earlier run.
    const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    // SIGUSR1 too: the tool's assembly learns of the tool's end by it.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) ::signal(signal, SIG_DFL);
    // The signal mask survives execve, so a signal blocked in the test runner would stay blocked
    // in the tool without this.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
}

Started::~Started() {
  // After a successful wait() pid_ is -1, and kill would take that as every process the user may
  // signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

// Call it only before wait() has returned a status, since pid_ is -1 afterwards.
void Started::signal(int signal) const { ::kill(pid_, signal); }

// Polls instead of blocking so that it can give up. On a timeout pid_ is kept, which leaves the
// child to the destructor or to another wait().
int Started::wait() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) != pid_) {
    if (std::chrono::steady_clock::now() > until) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Once reaped, the process ID may be given to another process, so it must be forgotten here.
  pid_ = -1;
  // A tool ended by SIGTERM (15) gives 143, as a shell would report it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Started::output() const { return readFile(log_); }

std::optional<fs::path> aotCacheJdk() {
  std::optional<fs::path> newest;
  int newestMajor = 0;
  // With an error code, a missing /usr/lib/jvm gives an empty loop and so nullopt, not an
  // exception.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/usr/lib/jvm", error)) {
    const std::string release = fs::exists(entry.path() / "release") ? readFile(entry.path() / "release") : "";
    const auto at = release.find("JAVA_VERSION=\"");
    if (at == std::string::npos) continue;
    // The searched text is 14 characters long, so this reads from the first digit and stops at the
    // first other character: "25.0.1" gives 25, and "1.8.0" gives 1, which is too low. Of two JDKs
    // with the same major version, the one met first stays.
    const int major = std::atoi(release.c_str() + at + 14);
    if (major >= 24 && major > newestMajor) {
      newest = entry.path();
      newestMajor = major;
    }
  }
  return newest;
}

void writeBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

fs::path standInJdk(const fs::path& folder) {
  const fs::path jdk = folder / "jdk";
  // The first loop of the script takes the argument after --output. The second makes 6000 files
  // with a pause of 0.01 s after each, which adds up to the minute.
  writeBytes(
      jdk / "bin/jlink",
      "#!/bin/sh\n"
      "while [ $# -gt 0 ]; do [ \"$1\" = --output ] && out=$2; shift; done\n"
      "i=0\n"
      "while [ $i -lt 6000 ]; do mkdir -p \"$out/lib\" && : >\"$out/lib/part$i\"; i=$((i + 1)); sleep 0.01; done\n");
  // The tool asks jimage and jdeps before it links.
  writeBytes(jdk / "bin/jimage", "#!/bin/sh\necho 'Module: java.base'\n");
  writeBytes(jdk / "bin/jdeps", "#!/bin/sh\necho java.base\n");
  // Files written through a stream are not executable, and the tool could not run these scripts
  // without this.
  for (const char* tool : {"jlink", "jimage", "jdeps"}) fs::permissions(jdk / "bin" / tool, fs::perms::owner_all);
  return jdk;
}

std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  // The iterator below would throw for a missing folder.
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::map<pid_t, std::string> programsNaming(const fs::path& folder) {
  std::map<pid_t, std::string> programs;
  std::error_code error;
  for (const auto& process : fs::directory_iterator("/proc", error)) {
    // Names that are not numbers, such as "self", give 0 and are skipped.
    const pid_t pid = std::atoi(process.path().filename().c_str());
    // Read by hand: a process that ends meanwhile fails the read, which a
    // stream would throw for.
    const int file = pid > 0 ? ::open((process.path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (file < 0) continue;
    std::string commandLine;
    std::array<char, 4096> buffer{};
    for (ssize_t count = 0; (count = ::read(file, buffer.data(), buffer.size())) > 0;) {
      commandLine.append(buffer.data(), static_cast<std::size_t>(count));
    }
    ::close(file);
    // The arguments in cmdline are separated by null bytes; spaces make the line readable in a
    // failure message. The search is for plain text, so /tmp/a also matches a program that names
    // /tmp/ab.
    std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
    if (commandLine.find(folder.string()) != std::string::npos) programs.emplace(pid, commandLine);
  }
  return programs;
}

// Groups are not told apart: a key that comes again in a later group replaces the earlier value.
std::map<std::string, std::string> desktopEntryKeys(const fs::path& file) {
  std::map<std::string, std::string> keys;
  std::istringstream lines(readFile(file));
  for (std::string line; std::getline(lines, line);) {
    // The first equals sign splits the line, so a value may contain more of them.
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string value;
    for (std::size_t i = equals + 1; i < line.size(); ++i) {
      // A backslash that ends the line has nothing to escape and stays as it is.
      if (line[i] != '\\' || i + 1 == line.size()) {
        value += line[i];
        continue;
      }
      // Stepping over the escaped character keeps it from being read again: a\sb becomes "a b",
      // while a\\sb becomes a\sb.
      const char escaped = line[++i];
      value += escaped == 's' ? ' ' : escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == 'r' ? '\r' : escaped;
    }
    keys[line.substr(0, equals)] = value;
  }
  return keys;
}

std::string validationErrors(const fs::path& entry) {
  RunOptions options;
  options.arguments = {entry.string()};
  const auto result = run("/usr/bin/desktop-file-validate", options);
  // Output under status 0 is returned too, so the result is empty only if the validator succeeds
  // and prints nothing.
  return result.status == 0 ? result.out + result.err
                            : "status " + std::to_string(result.status) + ": " + result.out + result.err;
}

WindowManager::WindowManager(const std::string& display, const fs::path& configHome) {
  // This is the child's whole environment; nothing of the test runner's settings reaches openbox.
  std::vector<std::string> variables{"DISPLAY=" + display, "XDG_CONFIG_HOME=" + configHome.string(),
                                     "HOME=" + configHome.string(), "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    const char* argv[] = {"/usr/bin/openbox", "--sm-disable", nullptr};
    ::execve(argv[0], const_cast<char* const*>(argv), envp.data());
    ::_exit(127);
  }
  RunOptions options;
  options.env["DISPLAY"] = display;
  options.arguments = {"-root", "_NET_SUPPORTING_WM_CHECK"};
  // A window manager announces itself by this property on the root window. The pauses alone allow
  // 10 s (200 times 50 ms); after that ready_ stays false, so callers must ask ready() before they
  // rely on it.
  for (int tries = 0; tries < 200; ++tries) {
    if (run("/usr/bin/xprop", options).out.find("window id") != std::string::npos) {
      ready_ = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

WindowManager::~WindowManager() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

RunResult xdotool(const std::string& display, const std::vector<std::string>& arguments) {
  RunOptions options;
  options.env["DISPLAY"] = display;
  options.arguments = arguments;
  options.timeoutSeconds = 10;
  return run("/usr/bin/xdotool", options);
}

std::string findWindow(const std::string& display, const std::string& name, std::chrono::seconds time) {
  const auto until = std::chrono::steady_clock::now() + time;
  // Searches at least once, even when time is zero. A search under way is not cut short at the
  // deadline, so the call can last longer than time.
  do {
    const auto found = xdotool(display, {"search", "--onlyvisible", "--name", name});
    // xdotool prints one window ID a line; "12\n34\n" gives "12".
    if (found.status == 0 && !found.out.empty()) return found.out.substr(0, found.out.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  } while (std::chrono::steady_clock::now() < until);
  return "";
}

std::string lintianFaults(const fs::path& deb) {
  // man, which lintian runs on a manual page, leaves files in TMPDIR.
  const TempDir temp;
  RunOptions options;
  options.env["TMPDIR"] = temp.path().string();
  options.arguments = {deb.string()};
  options.timeoutSeconds = 300;
  const auto result = run("/usr/bin/lintian", options);
  std::string faults;
  std::istringstream said(result.out + result.err);
  for (std::string line; std::getline(said, line);) {
    // Lines with other prefixes, such as "I: ", are left out.
    if (line.starts_with("E: ") || line.starts_with("W: ")) faults += line + "\n";
  }
  if (result.status != 0) faults += "status " + std::to_string(result.status) + "\n";
  return faults;
}

std::string pngImage(std::uint32_t width, std::uint32_t height) {
  // PNG stores numbers with the highest byte first: 258 becomes the bytes 0, 0, 1, 2.
  const auto bigEndian = [](std::uint32_t value) {
    return std::string{static_cast<char>(value >> 24U), static_cast<char>(value >> 16U), static_cast<char>(value >> 8U),
                       static_cast<char>(value)};
  };
  // The length counts the data alone, while the checksum covers the type as well.
  const auto chunk = [&](const std::string& type, const std::string& data) {
    const std::string typed = type + data;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    return bigEndian(static_cast<std::uint32_t>(data.size())) + typed + bigEndian(static_cast<std::uint32_t>(crc));
  };
  std::string pixels;
  for (std::uint32_t row = 0; row < height; ++row) {
    // Each row starts with its filter byte, so an image of 2 by 2 has 2 rows of 1 + 2 * 4 = 9
    // bytes, 18 in all.
    pixels += '\0';  // no filter
    for (std::uint32_t column = 0; column < width; ++column) pixels += "\xe0\x70\x20\xff";
  }
  // compressBound gives the largest size the packed data can have. compress then sets packedSize
  // to the real one, and resize cuts off the unused rest.
  uLongf packedSize = compressBound(static_cast<uLong>(pixels.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(pixels.data()),
           static_cast<uLong>(pixels.size()));
  packed.resize(packedSize);
  // 8 bits a sample, RGBA, no interlacing.
  const std::string header = bigEndian(width) + bigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

}  // namespace e2e
