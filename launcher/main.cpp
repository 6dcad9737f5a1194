#include <exception>

#include "launch.hpp"
#include "platform/alert.hpp"
#include "platform/exception.hpp"

// The one error boundary: whatever stops the launch reaches the user as a
// critical alert and the process exits with status 1.
__attribute__((visibility("default"))) int main(int argc, char* argv[]) {
  // The runtime may enter main again; the first entry's arguments stay.
  if (argc > 1 && launchCount == 0) {
    progargc = argc - 1;
    progargv = argv + 1;
  }
  const char* executablePath = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  try {
    // The runtime's own result, so that a Java program that fails does not
    // end as a success.
    return launch(executablePath, progargc, progargv);
  } catch (const platform::Exception& error) {
    platform::showCriticalAlert(error.reason());
  } catch (const std::exception& error) {
    platform::showCriticalAlert(error.what());
  }
  return 1;
}
