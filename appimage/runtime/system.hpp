#pragma once

// The runtime's calls to the operating system, all in one place. The runtime
// is a static executable that needs only the kernel, so it does not link the
// platform library (libplist, and GTK and X11 loaded at run time).

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace appimage::system {

// An open file descriptor, closed when it goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor();
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  [[nodiscard]] int get() const { return fd_; }
  int release();

 private:
  int fd_ = -1;
};

// The system's description of the error number.
std::string describe(int error);

// The running executable's real path.
std::string executablePath();
std::string currentDirectory();
std::optional<std::string> environmentValue(const char* name);
// The process's environment, with these variables set in place of any of
// the same name.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& variables);

Descriptor openForReading(const std::string& path);
std::uint64_t fileSize(int fd);
// Up to size bytes from the offset; fewer only where the file ends.
std::string readAt(int fd, std::uint64_t offset, std::size_t size);

// Why the FUSE device cannot be opened, or nothing when it can.
std::optional<std::string> fuseDeviceProblem();

// The folder for private mount points and extractions: XDG_RUNTIME_DIR,
// else TMPDIR, else /tmp.
std::string privateFolderParent();
// A new folder of mode 0700, under parent, named prefix and six random
// characters.
std::string makePrivateFolder(const std::string& parent, const std::string& prefix);
// Removes the folder and what it holds, following no link.
void removeTree(const std::string& path);
void removeEmptyFolder(const std::string& path);

// What a private folder of the runtime's holds.
enum class FolderKind { mountPoint, extraction };

// A process of the runtime's own that, should the runtime end without
// cleaning up (killed by a signal it cannot catch), ends the application it
// was told of, unmounts the folder if it is a mount point and removes it.
class Janitor {
 public:
  Janitor(const std::string& folder, FolderKind kind);
  // Tells the process that the runtime has cleaned up itself.
  ~Janitor();
  Janitor(const Janitor&) = delete;
  Janitor& operator=(const Janitor&) = delete;

  void watch(pid_t application) const;

 private:
  Descriptor channel_;
};

// Writing an extracted tree: each call works in a folder opened before,
// takes a single name and follows no link.
Descriptor makeFolder(const std::string& path, mode_t mode);
Descriptor openFolder(const std::string& path);
Descriptor makeFolderIn(int folder, const std::string& name);
Descriptor openFolderIn(int folder, const std::string& name);
Descriptor createFileIn(int folder, const std::string& name);
void makeLinkIn(int folder, const std::string& name, const std::string& target);
void writeAll(int fd, std::string_view bytes);
void setMode(int fd, mode_t mode);

// A descriptor that wake makes readable, to stop a thread waiting below.
Descriptor makeWakeup();
void wake(int wakeup);
// Reads from fd answer EAGAIN instead of waiting, for a descriptor that
// several threads read once it polls readable.
void setNonBlocking(int fd);
// Waits until fd has something to read: true; or until wakeup is woken,
// or fd is closed at the other end: false.
bool waitReadable(int fd, int wakeup);

// Holds SIGINT, SIGTERM, SIGHUP and SIGCHLD for the runtime's threads, so
// that the wait below takes them in turn; a child starts with none held.
void holdSignals();
// The first of the held termination signals that has come, or 0.
int pendingTermination();
// Starts the program with exactly these arguments (no shell, no PATH search)
// and environment; throws RuntimeError when it cannot be started.
pid_t startProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment);
// Waits for the child, handing it SIGINT, SIGTERM and SIGHUP as they come.
// Its exit status, or 128 + the signal that ended it.
int waitForwardingSignals(pid_t child);

}  // namespace appimage::system
