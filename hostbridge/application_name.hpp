#pragma once

#include <jni.h>

#include <optional>
#include <string>

namespace hostbridge {

// Who the dialogs belong to, for the window manager and the user.
struct ApplicationName {
  // The bundle's CFBundleName, else the simple name of the Java main class
  // or the jar's name without ".jar"; nothing when neither is known.
  std::optional<std::string> name;
  // AWT's class for the application's windows: the main class with '-' for
  // '.'; nothing for a jar, whose main class the command does not name.
  std::optional<std::string> windowClass;
};

// The main class or jar that a sun.java.command value starts: "app.Main x"
// gives Main and app-Main; "/opt/My Apps/tool.jar x" gives tool.
ApplicationName nameFromJavaCommand(const std::string& command);

// The process's application name, read once on the first call, which needs
// a JNIEnv of the calling thread.
const ApplicationName& applicationName(JNIEnv* env);

}  // namespace hostbridge
