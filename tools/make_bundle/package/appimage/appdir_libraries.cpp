#include "package/appimage/appdir_libraries.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "files/program_path.hpp"
#include "files/write_file.hpp"
#include "model/tool_error.hpp"
#include "package/appimage/elf_sections.hpp"
#include "package/package_tree.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// The reasons are in the AppImage guide's table of them.
constexpr auto kSystemLibraries = std::to_array<std::string_view>({
    // The C library and the loader: the system's own, matched to its kernel.
    "ld-linux-x86-64.so.2",
    "ld-linux-aarch64.so.1",
    "libc.so.6",
    "libm.so.6",
    "libdl.so.2",
    "libpthread.so.0",
    "librt.so.1",
    "libresolv.so.2",
    "libutil.so.1",
    // The C++ and GCC support libraries, there wherever anything in C++ is,
    // and only ever extended.
    "libstdc++.so.6",
    "libgcc_s.so.1",
    // The X11 client libraries, which speak the display server's protocol.
    "libX11.so.6",
    "libX11-xcb.so.1",
    "libxcb.so.1",
    "libXau.so.6",
    "libXdmcp.so.6",
    "libXext.so.6",
    "libXi.so.6",
    "libXrender.so.1",
    "libXtst.so.6",
    "libXrandr.so.2",
    "libXinerama.so.1",
    "libXcursor.so.1",
    "libXfixes.so.3",
    // OpenGL, which the graphics driver provides.
    "libGL.so.1",
    "libGLX.so.0",
    "libEGL.so.1",
    "libOpenGL.so.0",
    // Fonts: the system's configuration and its rasteriser, with what the
    // rasteriser itself needs.
    "libfontconfig.so.1",
    "libfreetype.so.6",
    "libpng16.so.16",
    "libz.so.1",
    // Sound, through the system's own configuration and plug-ins.
    "libasound.so.2",
    // The desktop's toolkit, whose themes, input methods and accessibility
    // modules are the system's, built for its own version.
    "libgtk-3.so.0",
    "libgdk-3.so.0",
    "libgio-2.0.so.0",
    "libgobject-2.0.so.0",
    "libglib-2.0.so.0",
    "libatk-1.0.so.0",
    "libatk-bridge-2.0.so.0",
});

struct ElfFile {
  fs::path path;
  std::vector<std::string> needed;
  unsigned machine = 0;  // e_machine
};

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw InputError("cannot read " + file.string() + " for the AppImage");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned elfMachine(std::string_view bytes) {
  constexpr std::size_t kMachineField = 18;
  return static_cast<unsigned char>(bytes[kMachineField]) |
         (static_cast<unsigned>(static_cast<unsigned char>(bytes[kMachineField + 1])) << 8U);
}

std::optional<ElfFile> readElf(const fs::path& path) {
  const std::string bytes = readAll(path);
  if (!isElf64(bytes)) return std::nullopt;
  return ElfFile{path, neededLibraries(bytes, path.string()), elfMachine(bytes)};
}

// ldconfig is in /sbin, which a normal user's PATH may lack.
fs::path ldconfigProgram() {
  if (const auto onPath = findOnPath("ldconfig")) return *onPath;
  for (const char* folder : {"/sbin", "/usr/sbin"}) {
    const fs::path program = fs::path(folder) / "ldconfig";
    if (fs::is_regular_file(program)) return program;
  }
  throw InputError("ldconfig is missing, which tells where this machine's libraries are: install libc-bin");
}

// The loader's cache, as ldconfig lists it: each library's name with the
// files of that name, of whatever machine.
std::multimap<std::string, fs::path> loaderCache() {
  const std::string listing = runTool(ldconfigProgram(), {"-p"}, "listing this machine's libraries");
  std::multimap<std::string, fs::path> cache;
  for (std::size_t start = 0; start < listing.size();) {
    std::size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    const std::string_view line(listing.data() + start, end - start);
    start = end + 1;
    constexpr std::string_view kArrow = " => ";
    const std::size_t arrow = line.find(kArrow);
    const std::size_t nameStart = line.find_first_not_of(" \t");
    if (arrow == std::string_view::npos || nameStart == std::string_view::npos) continue;
    const std::size_t nameEnd = line.find(' ', nameStart);
    cache.emplace(std::string(line.substr(nameStart, nameEnd - nameStart)),
                  fs::path(line.substr(arrow + kArrow.size())));
  }
  return cache;
}

bool isSystemLibrary(const std::string& name) {
  return std::find(kSystemLibraries.begin(), kSystemLibraries.end(), name) != kSystemLibraries.end();
}

// This machine's library of that name for the machine the needing file is
// for.
fs::path systemCopy(const std::multimap<std::string, fs::path>& cache, const std::string& name, const ElfFile& needer) {
  const auto [first, last] = cache.equal_range(name);
  for (auto it = first; it != last; ++it) {
    std::error_code error;
    const fs::path file = fs::canonical(it->second, error);
    if (error) continue;
    std::ifstream in(file, std::ios::binary);
    constexpr std::size_t kHead = 64;
    std::string head(kHead, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    if (in && isElf64(head) && elfMachine(head) == needer.machine) return file;
  }
  throw InputError("the AppImage needs " + name + ", which " + needer.path.filename().string() +
                   " links against and this machine lacks: install the package that has it");
}

}  // namespace

std::span<const std::string_view> systemLibraries() { return kSystemLibraries; }

void carryLibraries(const fs::path& appDir) {
  std::set<std::string> inside;
  std::vector<ElfFile> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(appDir, error); !error && it != fs::end(it); it.increment(error)) {
    if (!it->is_symlink()) inside.insert(it->path().filename().string());
  }
  if (error) throw InputError("cannot read " + appDir.string() + " for the AppImage: " + error.message());
  for (const auto& path : elfFiles(appDir)) {
    if (auto file = readElf(path)) files.push_back(std::move(*file));
  }

  const fs::path folder = appDir / kAppDirLibraries;
  std::optional<std::multimap<std::string, fs::path>> cache;
  std::set<std::string> carried;
  // Each copy is read in turn for what it needs itself.
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (const auto& name : files[i].needed) {
      if (isSystemLibrary(name) || inside.contains(name) || carried.contains(name)) continue;
      if (!cache) cache = loaderCache();
      const fs::path source = systemCopy(*cache, name, files[i]);
      fs::create_directories(folder, error);
      if (!error) copyFile(source, folder / name, error);
      if (!error) fs::permissions(folder / name, kPackageData, error);
      if (error) throw InputError("cannot copy " + source.string() + " into the AppImage: " + error.message());
      carried.insert(name);
      if (auto copy = readElf(folder / name)) files.push_back(std::move(*copy));
    }
  }
  if (carried.empty()) return;
  const fs::path patchelf = requireOnPath("patchelf", "patchelf");
  for (const auto& file : files) {
    if (std::none_of(file.needed.begin(), file.needed.end(),
                     [&](const std::string& name) { return carried.contains(name); })) {
      continue;
    }
    const fs::path relative = folder.lexically_relative(file.path.parent_path());
    const std::string runPath = relative == "." ? "$ORIGIN" : "$ORIGIN/" + relative.string();
    runTool(patchelf, {"--add-rpath", runPath, file.path.string()},
            "giving " + file.path.filename().string() + " the AppImage's library folder");
  }
}

}  // namespace make_bundle
