/*
 * Checks, one table row per command, which application name and window class a Java command line
 * yields.
 */
#include "application_name.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ApplicationName, FromTheMainClassOrJarOfTheJavaCommand) {
  const struct {
    const char* command;
    std::optional<std::string> name;
    // The class keeps the package, with dots turned to dashes, and drops a module prefix:
    // probe.app/probe.Probe gives probe-Probe. A jar gives a name but no class.
    std::optional<std::string> windowClass;
  } cases[] = {
      {"hostbridgetest.FileDialogTest", "FileDialogTest", "hostbridgetest-FileDialogTest"},
      {"swingdemo.SwingDemo /home/user/files", "SwingDemo", "swingdemo-SwingDemo"},
      {"Main", "Main", "Main"},
      {"probe.app/probe.Probe first", "Probe", "probe-Probe"},
      {"com.jarvis.Main x.jar", "Main", "com-jarvis-Main"},
      {"/opt/My Apps/tool.jar --open a.jar", "tool", std::nullopt},
      {"tool.jar", "tool", std::nullopt},
      {"lib/.jar", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  // Streaming the command into each failure tells which row broke.
  for (const auto& c : cases) {
    const auto name = hostbridge::nameFromJavaCommand(c.command);
    EXPECT_EQ(name.name, c.name) << c.command;
    EXPECT_EQ(name.windowClass, c.windowClass) << c.command;
  }
}

}  // namespace
