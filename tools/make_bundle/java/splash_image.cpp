/*
 * Picks the splash screen image of a bundle and pairs its bytes with the JVM option that shows it.
 * An image the user gives wins over everything else; a jar's manifest is consulted only when no
 * JVM option names a splash screen already. Both ways check the size before reading the content,
 * then tell the format by the first bytes and not by the file's name. They differ in failure: a
 * bad given image throws, while an unusable manifest image costs a warning and yields nothing.
 */
#include "java/splash_image.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>

#include "bundle_layout.hpp"
#include "files/input_file.hpp"
#include "java/jar_entries.hpp"
#include "java/jar_manifest.hpp"
#include "model/tool_error.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// The runtime reads the whole image before the JVM starts; one past this is
// no picture to wait for.
constexpr std::uint64_t kLargestImage = std::uint64_t{8} << 20U;
constexpr const char* kSplashOption = "-splash:";

// The formats the runtime's splash screen decodes, told by their signatures
// as it tells them, as the extension the image gets in the bundle.
std::optional<std::string> imageFormat(std::string_view bytes) {
  if (bytes.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8))) return "png";
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return "gif";
  if (bytes.starts_with("\xFF\xD8\xFF")) return "jpg";
  return std::nullopt;
}

// The option repeats the relative target below $APP_ROOT, so the two must be built from the same
// path: for "png" both end in splash.png.
SplashImage placed(std::string content, const std::string& extension) {
  const fs::path target = fs::path(bundle_layout::kResourcesFolder) / ("splash." + extension);
  return {target, std::move(content), kSplashOption + std::string("$APP_ROOT/") + target.string()};
}

SplashImage givenImage(const fs::path& image) {
  const InputFile file(image, "the splash screen image");
  if (file.size() > kLargestImage) {
    throw InputError(image.string() + " is not a splash screen image: it is larger than 8 MiB");
  }
  std::string content = file.read(0, static_cast<std::size_t>(file.size()));
  const auto format = imageFormat(content);
  if (!format) throw InputError(image.string() + " is not a splash screen image: it is no PNG, GIF or JPEG image");
  return placed(std::move(content), *format);
}

// A name a jar's entry of a file has: relative, in parts that neither climb
// nor stand still, of printable characters.
bool isEntryName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
  // negative there and count as control characters.
  if (std::any_of(name.begin(), name.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\'; })) {
    return false;
  }
  while (!name.empty()) {
    const auto part = name.substr(0, name.find('/'));
    if (part.empty() || part == "." || part == "..") return false;
    // Drops the part and its slash. The last part has no slash, so min keeps the step within the
    // name: for "img/a.png" it removes 4 characters, then 5 and not 6.
    name.remove_prefix(std::min(name.size(), part.size() + 1));
  }
  return true;
}

std::optional<SplashImage> manifestImage(const fs::path& jar) {
  const auto entry = manifestAttribute(jar, "SplashScreen-Image");
  if (!entry) return std::nullopt;
  // Returns nullopt itself, so that each check below can warn and give up in one statement.
  const auto leaveOut = [&](const std::string& why) {
    std::fprintf(stderr,
                 "make-bundle: warning: the bundle shows no splash screen: %s's manifest names %s as its "
                 "SplashScreen-Image, %s\n",
                 jar.c_str(), entry->c_str(), why.c_str());
    return std::nullopt;
  };
  if (!isEntryName(*entry)) return leaveOut("which is no name of a file in a jar");
  // Stays empty when no entry has exactly this name, case included, which tells a missing image
  // from one of size 0.
  std::optional<std::uint64_t> size;
  anyJarEntry(jar, [&](const JarEntry& candidate) {
    if (candidate.name == *entry) size = candidate.size;
    return size.has_value();
  });
  if (!size) return leaveOut("which the jar does not hold");
  if (*size > kLargestImage) return leaveOut("which is larger than 8 MiB");
  std::optional<std::string> content;
  // Only a failure to read the image turns into a warning; an InputError from the manifest or the
  // entry search above is not caught here.
  try {
    content = jarEntryContent(jar, *entry, kLargestImage);
  } catch (const InputError& error) {
    return leaveOut(std::string("which the tool cannot read: ") + error.what());
  }
  // Missing content counts as empty, which matches no signature, so the dereference below is
  // reached only with content present.
  const auto format = imageFormat(content.value_or(""));
  if (!format) return leaveOut("which is no PNG, GIF or JPEG image");
  return placed(std::move(*content), *format);
}

}  // namespace

bool namesSplashScreen(const BundleRequest& request) {
  const auto isSplash = [](const std::string& option) { return option.starts_with(kSplashOption); };
  return std::any_of(request.jvmOptions.begin(), request.jvmOptions.end(), isSplash) ||
         std::any_of(request.defaultOptions.begin(), request.defaultOptions.end(),
                     [&](const auto& entry) { return isSplash(entry.second); });
}

std::optional<SplashImage> splashImage(const BundleRequest& request, const std::optional<fs::path>& manifestJar) {
  // Comes before the look at the JVM options, so --splash is used even when they name an image
  // too.
  if (request.splash) return givenImage(*request.splash);
  if (!manifestJar || namesSplashScreen(request)) return std::nullopt;
  return manifestImage(*manifestJar);
}

}  // namespace make_bundle
