/*
 * Takes a lock on a hidden file beside the destination and turns each kind of failure into an
 * InputError with its own message.
 */
#include "files/output_lock.hpp"

#include <cstring>
#include <string>

#include "model/tool_error.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// "out/app" is locked by "out/.app.lock", and a bare "app" by "./.app.lock".
fs::path lockPath(const fs::path& destination) {
  const auto parent = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
  return parent / ("." + destination.filename().string() + ".lock");
}

}  // namespace

OutputLock::OutputLock(const fs::path& destination) : lock_(lockPath(destination).string()) {
  // The attempt was already made when lock_ was initialised, so only its result is read here.
  // Throwing still destroys lock_, as a member that is fully built.
  switch (lock_.failure()) {
    case platform::FileLock::Failure::none:
      return;
    case platform::FileLock::Failure::open: {
      const auto parent = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
      throw InputError("cannot write in " + parent.string() + ": " + std::strerror(lock_.error()));
    }
    case platform::FileLock::Failure::held:
      throw InputError(destination.string() + " is being made by another run of make-bundle");
    case platform::FileLock::Failure::lock:
      throw InputError("cannot lock " + lockPath(destination).string() + ": " + std::strerror(lock_.error()));
  }
}

}  // namespace make_bundle
