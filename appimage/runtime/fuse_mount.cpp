#include "fuse_mount.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace appimage {

namespace {

// libfuse's messages while it mounts, kept for the one line the runtime
// says when it cannot; later ones go to standard error.
std::string* mountMessages = nullptr;

void logMessage(fuse_log_level, const char* format, va_list arguments) {
  char line[512];
  std::vsnprintf(line, sizeof line, format, arguments);
  if (mountMessages != nullptr) {
    *mountMessages = line;
  } else {
    std::fputs(line, stderr);
  }
}

// What a server thread answers with: its own reader of files' data, and
// the lock on the state the other operations share.
struct ServerThread {
  sqfs* reader = nullptr;
  std::mutex* shared = nullptr;
};
thread_local ServerThread current;

// libsquashfuse's operation, run under the lock on its shared state.
template <auto operation>
struct Serialized;
template <typename... Arguments, void (*operation)(Arguments...)>
struct Serialized<operation> {
  static void call(Arguments... arguments) {
    const std::lock_guard lock(*current.shared);
    operation(arguments...);
  }
};

// An open file's inode, found under the lock and read without it.
void openFile(fuse_req_t request, fuse_ino_t node, fuse_file_info* file) {
  if ((file->flags & O_ACCMODE) != O_RDONLY) {
    fuse_reply_err(request, EROFS);
    return;
  }
  auto opened = std::make_unique<sqfs_ll_i>();
  sqfs_err found = SQFS_OK;
  {
    const std::lock_guard lock(*current.shared);
    found = sqfs_ll_iget(request, opened.get(), node);
  }
  if (found != SQFS_OK) {
    fuse_reply_err(request, ENOENT);
    return;
  }
  if (S_ISDIR(sqfs_mode(opened->inode.base.inode_type))) {
    fuse_reply_err(request, EISDIR);
    return;
  }
  file->fh = reinterpret_cast<std::uintptr_t>(opened.get());
  // The image never changes: what the kernel cached stays good.
  file->keep_cache = 1;
  if (fuse_reply_open(request, file) == 0) opened.release();
}

void releaseFile(fuse_req_t request, fuse_ino_t, fuse_file_info* file) {
  delete reinterpret_cast<sqfs_ll_i*>(file->fh);
  fuse_reply_err(request, 0);
}

// Reads go to the thread's own reader, so that several threads decompress
// at once: the kernel asks ahead while the application works.
void readFile(fuse_req_t request, fuse_ino_t, std::size_t size, off_t offset, fuse_file_info* file) {
  auto* opened = reinterpret_cast<sqfs_ll_i*>(file->fh);
  const std::unique_ptr<char[]> data(new (std::nothrow) char[size]);
  if (data == nullptr) {
    fuse_reply_err(request, ENOMEM);
    return;
  }
  auto length = static_cast<sqfs_off_t>(size);
  if (sqfs_read_range(current.reader, &opened->inode, offset, &length, data.get()) != SQFS_OK) {
    fuse_reply_err(request, EIO);
    return;
  }
  fuse_reply_buf(request, data.get(), static_cast<std::size_t>(length));
}

fuse_lowlevel_ops operations() {
  fuse_lowlevel_ops ops{};
  ops.lookup = Serialized<sqfs_ll_op_lookup>::call;
  ops.forget = Serialized<sqfs_ll_op_forget>::call;
  ops.getattr = Serialized<sqfs_ll_op_getattr>::call;
  ops.readlink = Serialized<sqfs_ll_op_readlink>::call;
  ops.open = openFile;
  ops.read = readFile;
  ops.release = releaseFile;
  ops.opendir = Serialized<sqfs_ll_op_opendir>::call;
  ops.readdir = Serialized<sqfs_ll_op_readdir>::call;
  ops.releasedir = Serialized<sqfs_ll_op_releasedir>::call;
  ops.statfs = Serialized<stfs_ll_op_statfs>::call;
  ops.getxattr = Serialized<sqfs_ll_op_getxattr>::call;
  ops.listxattr = Serialized<sqfs_ll_op_listxattr>::call;
  ops.create = Serialized<sqfs_ll_op_create>::call;
  return ops;
}

// Enough threads to decompress beside a starting JVM's own, few enough that
// an idle application holds little.
unsigned serverThreads() { return std::clamp(std::thread::hardware_concurrency(), 1U, 4U); }

std::string lastLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.empty() ? "libfuse gave no reason" : text;
}

}  // namespace

FuseMount::FuseMount(SquashfsImage& image, const std::string& mountPoint) : wakeup_(system::makeWakeup()) {
  fuse_set_log_func(logMessage);
  std::string messages;
  mountMessages = &messages;
  // Fixed options only: nothing of the user's reaches libfuse's parser.
  const char* argv[] = {"appimage", "-o", "ro"};
  fuse_args args = FUSE_ARGS_INIT(3, const_cast<char**>(argv));
  const fuse_lowlevel_ops ops = operations();
  session_ = fuse_session_new(&args, &ops, sizeof ops, image.lowLevel());
  fuse_opt_free_args(&args);
  if (session_ != nullptr && fuse_session_mount(session_, mountPoint.c_str()) != 0) {
    fuse_session_destroy(session_);
    session_ = nullptr;
  }
  mountMessages = nullptr;
  if (session_ == nullptr) throw MountError(lastLine(messages));
  try {
    // One request wakes every waiting thread; those that find it taken must
    // go back to waiting, not block in a read that the unmount cannot end.
    system::setNonBlocking(fuse_session_fd(session_));
    std::vector<SquashfsImage::Reader> readers;
    for (unsigned count = serverThreads(); readers.size() < count;) readers.push_back(image.newReader());
    for (auto& reader : readers) {
      servers_.emplace_back([this, reader = std::move(reader)] { serve(reader.get()); });
    }
  } catch (...) {
    stop();
    throw;
  }
}

FuseMount::~FuseMount() { stop(); }

// The servers stop first: unmounting closes the session's descriptor, which
// a request still being answered would write to.
void FuseMount::stop() noexcept {
  system::wake(wakeup_.get());
  for (auto& server : servers_) server.join();
  fuse_session_unmount(session_);
  fuse_session_destroy(session_);
}

void FuseMount::serve(sqfs* reader) {
  current = {reader, &shared_};
  fuse_buf buffer{};
  while (!fuse_session_exited(session_) && system::waitReadable(fuse_session_fd(session_), wakeup_.get())) {
    const int received = fuse_session_receive_buf(session_, &buffer);
    if (received == -EINTR || received == -EAGAIN) continue;
    if (received <= 0) break;
    fuse_session_process_buf(session_, &buffer);
  }
  std::free(buffer.mem);
}

}  // namespace appimage
