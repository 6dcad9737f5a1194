#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime_error.hpp"
#include "squashfs_image.hpp"
#include "system.hpp"

namespace appimage {

// A mount that could not be made; the message is libfuse's reason.
class MountError : public RuntimeError {
 public:
  using RuntimeError::RuntimeError;
};

// The image mounted read-only at a folder, served by threads of the
// runtime's own until the mount goes: libfuse's low-level session over
// libsquashfuse's operations, files' data read by each thread on its own.
class FuseMount {
 public:
  // Throws MountError when libfuse cannot mount it.
  FuseMount(SquashfsImage& image, const std::string& mountPoint);
  // Stops the server and unmounts, lazily, so that a process the
  // application left behind cannot hold the mount.
  ~FuseMount();
  FuseMount(const FuseMount&) = delete;
  FuseMount& operator=(const FuseMount&) = delete;

 private:
  void serve(sqfs* reader);
  void stop() noexcept;

  fuse_session* session_ = nullptr;
  system::Descriptor wakeup_;
  // libsquashfuse's state for everything but files' data.
  std::mutex shared_;
  std::vector<std::thread> servers_;
};

}  // namespace appimage
