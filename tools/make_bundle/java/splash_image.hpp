#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "model/request.hpp"

namespace make_bundle {

// The image the runtime shows while the application starts, before its
// first window: a file of the bundle's, under a name of the tool's, and the
// JVM option that names it wherever the bundle is.
struct SplashImage {
  std::filesystem::path target;  // in the bundle
  std::string content;
  std::string jvmOption;  // -splash:$APP_ROOT/...
};

// Whether the JVM options of the request name a splash screen of their own.
bool namesSplashScreen(const BundleRequest& request);

// The image of --splash, else the SplashScreen-Image of manifestJar's
// manifest, which java -jar would show and a class path of the bundle's own
// would lose; nothing without either, or when the JVM options name one.
// Throws InputError when --splash names no PNG, GIF or JPEG image of at most
// 8 MiB; a manifest's image that cannot serve is left out with a warning.
std::optional<SplashImage> splashImage(const BundleRequest& request,
                                       const std::optional<std::filesystem::path>& manifestJar);

}  // namespace make_bundle
