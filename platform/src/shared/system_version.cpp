/*
 * Compares versions, taking an injected one before the running system's, and answers true when
 * neither is known.
 */
#include "platform/system_version.hpp"

#include <tuple>

#include "injected_answers.hpp"
#include "running_system.hpp"

namespace platform {

bool isOperatingSystemAtLeastVersion(OperatingSystemVersion version) {
  auto running = detail::injectedOperatingSystemVersion();
  if (!running) running = detail::runningOperatingSystemVersion();
  if (!running) return true;
  // Minor counts only when major ties: 11.0.0 passes for 10.15.7.
  return std::tie(running->majorVersion, running->minorVersion, running->patchVersion) >=
         std::tie(version.majorVersion, version.minorVersion, version.patchVersion);
}

}  // namespace platform
