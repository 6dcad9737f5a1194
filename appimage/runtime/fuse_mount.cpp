#include "fuse_mount.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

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

fuse_lowlevel_ops operations() {
  fuse_lowlevel_ops ops{};
  ops.lookup = sqfs_ll_op_lookup;
  ops.forget = sqfs_ll_op_forget;
  ops.getattr = sqfs_ll_op_getattr;
  ops.readlink = sqfs_ll_op_readlink;
  ops.open = sqfs_ll_op_open;
  ops.read = sqfs_ll_op_read;
  ops.release = sqfs_ll_op_release;
  ops.opendir = sqfs_ll_op_opendir;
  ops.readdir = sqfs_ll_op_readdir;
  ops.releasedir = sqfs_ll_op_releasedir;
  ops.statfs = stfs_ll_op_statfs;
  ops.getxattr = sqfs_ll_op_getxattr;
  ops.listxattr = sqfs_ll_op_listxattr;
  ops.create = sqfs_ll_op_create;
  return ops;
}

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
  server_ = std::thread([this] { serve(); });
}

// The server stops first: unmounting closes the session's descriptor, which
// a request still being answered would write to.
FuseMount::~FuseMount() {
  system::wake(wakeup_.get());
  server_.join();
  fuse_session_unmount(session_);
  fuse_session_destroy(session_);
}

void FuseMount::serve() {
  fuse_buf buffer{};
  while (!fuse_session_exited(session_) && system::waitReadable(fuse_session_fd(session_), wakeup_.get())) {
    const int received = fuse_session_receive_buf(session_, &buffer);
    if (received == -EINTR) continue;
    if (received <= 0) break;
    fuse_session_process_buf(session_, &buffer);
  }
  std::free(buffer.mem);
}

}  // namespace appimage
