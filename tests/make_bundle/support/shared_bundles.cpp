#include "shared_bundles.hpp"

#include <stdexcept>
#include <string>
#include <vector>

#include "jdks.hpp"
#include "support.hpp"

namespace e2e {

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
  ProductKey key = toolKey();
  for (const auto& argument : arguments) key.text(argument);
  key.file(jar).file(*jdk / "release").file(jdkHome() / "release");
  const fs::path product = SharedProducts::ofThisRun().get(key, [&](const fs::path& folder) {
    // The tool's training run launches the bundle as users do: a home and
    // a temporary folder of its own, the JDKs where java_home scans.
    const TemporaryFolder temp;
    fs::create_directories(temp.path() / "home");
    fs::create_directories(temp.path() / "tmp");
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
    writeBytes(folder / "status", std::to_string(made.status));
    writeBytes(folder / "stdout", made.out);
    writeBytes(folder / "stderr", made.err);
  });
  return SharedBundle{
      product / "out",
      {readFile(product / "stdout"), readFile(product / "stderr"), std::stoi(readFile(product / "status"))}};
}

void copyShared(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  RunOptions copy;
  copy.arguments = {"-a", "--", (from / ".").string(), to.string()};
  const auto copied = run("/bin/cp", copy);
  if (copied.status != 0) throw std::runtime_error("cannot copy " + from.string() + ": " + copied.err);
}

}  // namespace e2e
