/*
 * Wraps Linux system calls so that callers get owned descriptors and values back, and a failure
 * they must act on arrives as a RuntimeError naming the path or step. Signals work as a sequence:
 * holdSignals blocks them before other threads start, startProgram gives the child an empty mask,
 * and waitForwardingSignals then takes them one at a time. A Janitor forks a process that shares
 * only a socket with the runtime and reads from it whether to leave the folder alone or clean it
 * up. Tree writing and removal go through open folder descriptors, one name at a time.
 */
#include "system.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "runtime_error.hpp"

extern char** environ;

namespace appimage::system {

namespace {

// The error number is a parameter because posix_spawn returns its error, while the other calls
// here leave theirs in errno.
[[noreturn]] void fail(const std::string& what, int error) { throw RuntimeError(what + ": " + describe(error)); }

// The one set that both holdSignals and waitForwardingSignals use, since sigwaitinfo can only
// collect reliably what is blocked. SIGCHLD belongs to it so that a child's end wakes the same
// wait as a termination signal.
sigset_t heldSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&set, signal);
  return set;
}

// A relative path is refused, as its meaning would change with the current folder. stat follows
// links, so a link to a folder counts.
bool isFolder(const std::string& path) {
  struct stat status {};
  return !path.empty() && path.front() == '/' && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Empties the folder behind the descriptor, depth first, and leaves the folder itself to the
// caller. The path only serves error messages; the work is done relative to the descriptor.
void removeContents(int folder, const std::string& path) {
  // Entries of a folder whose mode the image made read-only can only go once
  // the folder is writable again.
  ::fchmod(folder, S_IRWXU);
  // closedir closes the descriptor that fdopendir was given, so the listing gets a duplicate and
  // the caller's stays usable for unlinkat.
  const int listing = ::dup(folder);
  if (listing < 0) fail(path, errno);
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(::fdopendir(listing), ::closedir);
  if (!entries) {
    ::close(listing);
    fail(path, errno);
  }
  // The names are gathered before anything is removed, because what readdir returns is unspecified
  // for entries that change during a listing.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(entries.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  for (const auto& name : names) {
    if (::unlinkat(folder, name.c_str(), 0) == 0) continue;
    // unlinkat without AT_REMOVEDIR refuses a folder with EISDIR on Linux, or EPERM as POSIX has
    // it. Other errors are real failures. If EPERM came from a plain file, the openat below fails
    // on O_DIRECTORY.
    if (errno != EISDIR && errno != EPERM) fail(path + "/" + name, errno);
    const Descriptor inner(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (inner.get() < 0) fail(path + "/" + name, errno);
    removeContents(inner.get(), path + "/" + name);
    if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) fail(path + "/" + name, errno);
  }
}

// How long the janitor gives an application it ended before it removes the
// application's files.
constexpr int kEndingMilliseconds = 10'000;

// Through syscall: glibc 2.36 declares pidfd_open without C linkage for C++.
int openExitWatch(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0U)); }

// Root can detach the mount itself; other users need the fusermount3 helper. The outcome is not
// reported: if the folder is still mounted, the rmdir that follows fails.
void unmountLazily(const std::string& folder) {
  if (::geteuid() == 0) {
    ::umount2(folder.c_str(), MNT_DETACH);
    return;
  }
  const std::vector<std::string> arguments = {"fusermount3", "-u", "-z", "-q", folder};
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  // Waiting for the helper keeps the caller from removing the folder before the unmount is done.
  if (::posix_spawnp(&child, "fusermount3", nullptr, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

// The janitor's life: it waits for the runtime's word, 0; the end of the
// channel without it means the runtime was killed. Any other word is the
// application's process ID.
[[noreturn]] void clean(int channel, const std::string& folder, FolderKind kind) {
  const int nothing = ::open("/dev/null", O_RDWR);
  // Without this the janitor would keep the runtime's output open, and a reader of a pipe there
  // would see no end while the janitor lives.
  for (const int stream : {0, 1, 2}) ::dup2(nothing, stream);
  Descriptor application;
  for (;;) {
    pid_t message = 0;
    const ssize_t count = ::read(channel, &message, sizeof message);
    if (count < 0 && errno == EINTR) continue;
    // _exit, not exit: this is a forked copy of the runtime, and exit would run its handlers and
    // flush its buffered output a second time.
    if (count == static_cast<ssize_t>(sizeof message) && message == 0) ::_exit(0);
    if (count != static_cast<ssize_t>(sizeof message)) break;
    // A process descriptor keeps meaning this process even if its ID is reused later. A further
    // word replaces the one before.
    application = Descriptor(openExitWatch(message));
  }
  // Skipped when no application was announced or its watch could not be opened; when it has
  // already ended, sending fails and there is nothing to wait for.
  if (application.get() >= 0 && ::syscall(SYS_pidfd_send_signal, application.get(), SIGTERM, nullptr, 0U) == 0) {
    pollfd ended{application.get(), POLLIN, 0};
    // The descriptor polls readable once the application ends. On a timeout the cleaning goes
    // ahead anyway.
    while (::poll(&ended, 1, kEndingMilliseconds) < 0 && errno == EINTR) {
    }
  }
  try {
    if (kind == FolderKind::mountPoint) {
      unmountLazily(folder);
      removeEmptyFolder(folder);
    } else {
      removeTree(folder);
    }
  } catch (const RuntimeError&) {
    ::_exit(1);
  }
  ::_exit(0);
}

}  // namespace

Janitor::Janitor(const std::string& folder, FolderKind kind) {
  // A socket, not a pipe: a write to a janitor that is gone must not end
  // the runtime with SIGPIPE.
  int ends[2];
  // SOCK_CLOEXEC keeps the started application from inheriting the runtime's end, which would hold
  // the channel open after the runtime's death and hide it from the janitor.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) fail("socketpair", errno);
  Descriptor reading(ends[0]);
  channel_ = Descriptor(ends[1]);
  const pid_t child = ::fork();
  if (child < 0) fail("fork", errno);
  // The child closes its copy of the runtime's end, or its own read would never see the channel
  // end. clean does not return, so the child leaves without running the destructors here.
  if (child == 0) {
    ::close(ends[1]);
    clean(ends[0], folder, kind);
  }
}

// The body runs before channel_ is closed, so the janitor reads the 0 before it can see the end of
// the channel.
Janitor::~Janitor() { watch(0); }

void Janitor::watch(pid_t application) const {
  while (::send(channel_.get(), &application, sizeof application, MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  // Without this check a self-move would close the descriptor and keep nothing.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

// Hands ownership to the caller: with -1 left behind, the destructor closes nothing.
int Descriptor::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

std::string describe(int error) { return std::strerror(error); }

std::string executablePath() {
  char path[PATH_MAX];
  if (::realpath("/proc/self/exe", path) == nullptr) fail("/proc/self/exe", errno);
  return path;
}

std::string currentDirectory() {
  char path[PATH_MAX];
  if (::getcwd(path, sizeof path) == nullptr) fail("the current folder", errno);
  return path;
}

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Given HOME and /x, an inherited HOME=/root is dropped and HOME=/x is added at the end. An entry
// without an equals sign is compared whole.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& variables) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    const std::string_view name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& variable : variables) replaced = replaced || variable.first == name;
    if (!replaced) result.emplace_back(text);
  }
  for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
  return result;
}

Descriptor openForReading(const std::string& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) fail(path, errno);
  return file;
}

std::uint64_t fileSize(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) fail("the AppImage", errno);
  return static_cast<std::uint64_t>(status.st_size);
}

// pread leaves the file position alone, so readers of one descriptor do not disturb each other.
// Asked for 100 bytes where 40 remain, it gets 40, then 0, and returns 40.
std::string readAt(int fd, std::uint64_t offset, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t count = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) fail("reading the AppImage", errno);
    if (count == 0) break;
    done += static_cast<std::size_t>(count);
  }
  bytes.resize(done);
  return bytes;
}

std::optional<std::string> fuseDeviceProblem() {
  const Descriptor device(::open("/dev/fuse", O_RDWR | O_CLOEXEC));
  if (device.get() < 0) return "/dev/fuse: " + describe(errno);
  return std::nullopt;
}

// A variable that is unset, empty, relative or names no folder is passed over; /tmp is returned
// unchecked.
std::string privateFolderParent() {
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    if (const auto value = environmentValue(name); value && isFolder(*value)) return *value;
  }
  return "/tmp";
}

std::string makePrivateFolder(const std::string& parent, const std::string& prefix) {
  std::string path = parent + "/" + prefix + "XXXXXX";
  // mkdtemp overwrites the six X characters in the string itself, so path then holds the real
  // name.
  if (::mkdtemp(path.data()) == nullptr) fail("making a private folder in " + parent, errno);
  return path;
}

void removeTree(const std::string& path) {
  // O_NOFOLLOW makes a link at the path an error instead of emptying the folder it leads to.
  const Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() < 0) fail(path, errno);
  removeContents(folder.get(), path);
  removeEmptyFolder(path);
}

void removeEmptyFolder(const std::string& path) {
  if (::rmdir(path.c_str()) != 0) fail("removing " + path, errno);
}

// Unlike makeFolderIn, this fails when the path already exists. The process's umask narrows the
// mode.
Descriptor makeFolder(const std::string& path, mode_t mode) {
  if (::mkdir(path.c_str(), mode) != 0) fail(path, errno);
  return openFolder(path);
}

Descriptor openFolder(const std::string& path) {
  Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() < 0) fail(path, errno);
  return folder;
}

Descriptor makeFolderIn(int folder, const std::string& name) {
  // An existing entry is accepted here, but openFolderIn then refuses it unless it is a real
  // folder, not a link or a file. Mode 0700 lets the owner fill the folder.
  if (::mkdirat(folder, name.c_str(), S_IRWXU) != 0 && errno != EEXIST) fail(name, errno);
  return openFolderIn(folder, name);
}

Descriptor openFolderIn(int folder, const std::string& name) {
  Descriptor inner(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (inner.get() < 0) fail(name, errno);
  return inner;
}

// O_EXCL makes a name that already exists an error, so nothing is overwritten. The descriptor
// stays writable even if setMode later makes the file read-only.
Descriptor createFileIn(int folder, const std::string& name) {
  Descriptor file(
      ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (file.get() < 0) fail(name, errno);
  return file;
}

void makeLinkIn(int folder, const std::string& name, const std::string& target) {
  if (::symlinkat(target.c_str(), folder, name.c_str()) != 0) fail(name, errno);
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) fail("writing", errno);
    // write may take fewer bytes than offered: if it takes 4 of 10, the next round offers the
    // other 6.
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

// fchmod ignores the umask, unlike the modes given when creating, so the file gets exactly these
// permission bits.
void setMode(int fd, mode_t mode) {
  if (::fchmod(fd, mode) != 0) fail("setting a mode", errno);
}

Descriptor makeWakeup() {
  Descriptor wakeup(::eventfd(0, EFD_CLOEXEC));
  if (wakeup.get() < 0) fail("eventfd", errno);
  return wakeup;
}

// Adds one to the eventfd's counter. waitReadable polls it without reading it, so it stays
// readable and also stops other waiters and later waits.
void wake(int wakeup) {
  const std::uint64_t one = 1;
  while (::write(wakeup, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void setNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) fail("fcntl", errno);
}

bool waitReadable(int fd, int wakeup) {
  pollfd watched[] = {{fd, POLLIN, 0}, {wakeup, POLLIN, 0}};
  for (;;) {
    if (::poll(watched, 2, -1) >= 0) break;
    if (errno != EINTR) return false;
  }
  // The wakeup wins even when fd has data too.
  return watched[1].revents == 0 && (watched[0].revents & POLLIN) != 0;
}

// The mask applies to the calling thread and is inherited by threads it creates afterwards, so
// this must come before they start.
void holdSignals() {
  const sigset_t set = heldSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Only looks: the signal stays pending, and waitForwardingSignals can still take it. With several
// pending, the order of the list decides, not that of arrival.
int pendingTermination() {
  sigset_t pending;
  sigpending(&pending);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    if (sigismember(&pending, signal) == 1) return signal;
  }
  return 0;
}

// The first argument becomes the program's argv[0], so the caller must supply it. The pointer
// arrays borrow from the vectors' strings, which outlive the call.
pid_t startProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  // A blocked mask survives exec; without the empty one the program would inherit the held signals
  // and not react to the ones forwarded to it.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t child = -1;
  const int error = ::posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  if (error != 0) fail("cannot start " + program, error);
  return child;
}

// Needs holdSignals first: an unblocked SIGTERM would end the runtime, and an unblocked SIGCHLD
// would be discarded. A child that ends before the wait begins is still noticed, as its SIGCHLD
// stays pending.
int waitForwardingSignals(pid_t child) {
  const sigset_t set = heldSignals();
  for (;;) {
    siginfo_t info{};
    if (::sigwaitinfo(&set, &info) < 0) {
      if (errno == EINTR) continue;
      fail("waiting for the application", errno);
    }
    if (info.si_signo != SIGCHLD) {
      ::kill(child, info.si_signo);
      continue;
    }
    int status = 0;
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended < 0) fail("waiting for the application", errno);
    // SIGCHLD can also mean that the janitor ended or that the child merely stopped, so WNOHANG
    // checks this child without blocking the forwarding.
    if (ended == 0) continue;
    // A child ended by SIGKILL, signal 9, gives 137; one that exits with 3 gives 3.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
  }
}

}  // namespace appimage::system
