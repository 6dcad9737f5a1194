#include "main_thread.hpp"

#include "hostbridge.h"

namespace hostbridge {

platform::UiThread& mainThread() {
  // Never destroyed: like the process's main thread it lasts until the
  // process ends, past the Java VM that a destructor would detach it from.
  static platform::UiThread* const thread = new platform::UiThread(theVM);
  return *thread;
}

}  // namespace hostbridge
