/*
 * Makes the bundles and packages that tests share, since building them takes long. Each maker
 * describes its inputs in a ProductKey and passes SharedProducts a function that fills a folder.
 * Results go through files in that folder, from which the maker then reads its answer, and
 * copyShared gives a test a copy of its own to change.
 */
#include "shared_bundles.hpp"

#include <chrono>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "jdks.hpp"
#include "png_image.hpp"
#include "support.hpp"

namespace e2e {

// The tool's binary and parts belong in both makers' keys, so that a changed tool does not match
// products made by the old one.
ProductKey toolKey() {
  ProductKey key;
  key.file(MAKE_BUNDLE_BINARY).file(MAKE_BUNDLE_PARTS);
  return key;
}

std::optional<SharedBundle> aotCacheProbe() {
  const auto jdk = aotCacheJdk();
  if (!jdk) return std::nullopt;
  const fs::path jar = javaFixture("probe.jar");
  const std::vector<std::string> arguments{"--main-class", "probe.Probe",   "--archive", "--archive-argument",
                                           "--wait",       "--jvm-version", "24"};
  // The key takes in what shapes the bundle: the arguments, the jar and both JDKs, each told by
  // its release file rather than its whole content. The temporary paths stay out, as they differ
  // from run to run.
  ProductKey key = toolKey();
  for (const auto& argument : arguments) key.text(argument);
  key.file(jar).file(*jdk / "release").file(jdkHome() / "release");
  const fs::path product = SharedProducts::ofThisRun().get(key, [&](const fs::path& folder) {
    // The tool's training run launches the bundle as users do: a home and
    // a temporary folder of its own, the JDKs where java_home scans.
    const TemporaryFolder temp;
    fs::create_directories(temp.path() / "home");
    fs::create_directories(temp.path() / "tmp");
    // Puts the JDK that can make the AOT cache among those java_home finds; the machine's own may
    // be too old.
    fs::create_directory_symlink(*jdk, scannedJdks(temp.path()) / "latest");
    fs::create_directories(folder / "out");
    RunOptions options;
    options.env.emplace("HOME", (temp.path() / "home").string());
    options.env.emplace("TMPDIR", (temp.path() / "tmp").string());
    options.env.emplace("JAVA_HOME_SCAN_DIRS", (temp.path() / "jvm").string());
    options.arguments = arguments;
    options.arguments.insert(options.arguments.end(), {"-o", (folder / "out/Probe.app").string(), jar.string()});
    options.timeoutSeconds = 600;
    const auto made = run(MAKE_BUNDLE_BINARY, options);
    // A failed run is recorded like a good one, so the caller must look at the status.
    writeBytes(folder / "status", std::to_string(made.status));
    writeBytes(folder / "stdout", made.out);
    writeBytes(folder / "stderr", made.err);
  });
  return SharedBundle{
      product / "out",
      {readFile(product / "stdout"), readFile(product / "stderr"), std::stoi(readFile(product / "status"))}};
}

// Calls differ in the SVG icon and the extra arguments alone, so these go into the key beside the
// jars and the JDK; the other options are fixed below.
SwingDemoPackages swingDemoPackages(const std::string& svgIcon, const std::vector<std::string>& arguments) {
  ProductKey key = toolKey();
  key.file(SWING_DEMO_JAR).file(HOSTBRIDGE_JAR).file(jdkHome() / "release");
  key.text(svgIcon).text(pngImage(48, 48));
  for (const auto& argument : arguments) key.text(argument);
  const fs::path product = SharedProducts::ofThisRun().get(key, [&](const fs::path& folder) {
    fs::create_directories(folder / "out");
    const TemporaryFolder temp;
    writeBytes(temp.path() / "icons/48.png", pngImage(48, 48));
    writeBytes(temp.path() / "icons/app.svg", svgIcon);
    RunOptions make;
    make.timeoutSeconds = 600;
    make.env["TMPDIR"] = temp.path().string();
    make.env["JAVA_HOME"] = jdkHome().string();
    make.arguments = {"--quiet",       "--main-jar",
                      SWING_DEMO_JAR,  "--jlink",
                      "--jdk",         jdkHome().string(),
                      "--name",        "Swing Demo",
                      "--app-version", "1.0",
                      "--icon",        (temp.path() / "icons/48.png").string(),
                      "--icon",        (temp.path() / "icons/app.svg").string()};
    make.arguments.insert(make.arguments.end(), arguments.begin(), arguments.end());
    // The caller's arguments follow the fixed ones, and the output path and the library jar come
    // last.
    make.arguments.insert(make.arguments.end(), {"-o", (folder / "out/SwingDemo.app").string(), HOSTBRIDGE_JAR});
    const auto start = std::chrono::steady_clock::now();
    const auto result = run(MAKE_BUNDLE_BINARY, make);
    if (result.status != 0) {
      // Written on failure only, and handed to the caller as the second member of the result.
      writeBytes(folder / "failure", "make-bundle failed: " + result.out + result.err);
      return;
    }
    // Kept beside the packages it would only double the run's share of the
    // temporary folder.
    fs::remove_all(folder / "out/SwingDemo.app");
    std::cout << "[ made     ] the jlink image and the packages in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s\n";
  });
  return SwingDemoPackages{product / "out", readFile(product / "failure")};
}

void copyShared(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  RunOptions copy;
  // The "/." copies what the folder holds, hidden files included; without it cp would create a
  // folder named like the source inside the existing target. -a keeps links, modes and times.
  copy.arguments = {"-a", "--", (from / ".").string(), to.string()};
  const auto copied = run("/bin/cp", copy);
  if (copied.status != 0) throw std::runtime_error("cannot copy " + from.string() + ": " + copied.err);
}

}  // namespace e2e
