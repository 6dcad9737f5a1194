/*
 * Builds the folder tree that a package is made from, and inspects it. stagePackageTree copies the
 * bundle, drops a start-up archive if the plan says so, restores file times, adds the files beside
 * the bundle and sets permissions last, so that they cover everything added before. elfFiles,
 * installedKibibytes and the two helpers that change times and permissions share forEachEntry,
 * which walks a tree without following links and turns a failed walk into an InputError.
 */
#include "package/package_tree.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <system_error>

#include "bundle_layout.hpp"
#include "files/copy_tree.hpp"
#include "files/write_file.hpp"
#include "model/info_plist.hpp"
#include "model/tool_error.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void cannotWrite(const fs::path& path, const std::error_code& error) {
  throw InputError("cannot write " + path.string() + " for the package: " + error.message());
}

void createFolders(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) cannotWrite(folder, error);
}

// Calls visit with each entry below root and its status, links not
// followed.
void forEachEntry(const fs::path& root, const std::function<void(const fs::path&, const fs::file_status&)>& visit) {
  std::error_code error;
  for (auto entry = fs::recursive_directory_iterator(root, error); !error && entry != fs::end(entry);
       entry.increment(error)) {
    const auto status = entry->symlink_status(error);
    if (error) break;
    // The visit comes before the increment that descends, so normalisePermissions has already
    // given a folder its permissions when the walk enters it.
    visit(entry->path(), status);
  }
  if (error) throw InputError("cannot read " + root.string() + " for the package: " + error.message());
}

void setPermissions(const fs::path& path, fs::perms perms) {
  std::error_code error;
  fs::permissions(path, perms, error);
  if (error) cannotWrite(path, error);
}

// A package's files belong to root and are read by all; only folders and
// programs are executable: not shared libraries, nor jars, which lintian
// would take for programs run through binfmt.
void normalisePermissions(const fs::path& root) {
  // The walk yields only what lies below root, so root itself is set here.
  setPermissions(root, kPackageProgram);
  forEachEntry(root, [](const fs::path& path, const fs::file_status& status) {
    if (fs::is_directory(status)) {
      setPermissions(path, kPackageProgram);
    } else if (fs::is_regular_file(status)) {
      // The owner's execute bit alone decides: a program with 0700 becomes 0755, while a libz.so.1
      // or a jar with 0755 becomes 0644. Links match neither branch, as setting permissions
      // through one would change the file it leads to.
      const bool executable = (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
      const bool program = executable && !isSharedLibrary(path) && path.extension() != ".jar";
      setPermissions(path, program ? kPackageProgram : kPackageData);
    }
  });
}

// Joining an absolute path with / would discard root, so the target is made relative first:
// /opt/name below /tmp/root gives /tmp/root/opt/name.
fs::path under(const fs::path& root, const fs::path& target) { return root / target.relative_path(); }

// The copy's files get the times of the bundle's: the runtime and the
// launcher check a start-up archive's jars by them.
void keepTimes(const fs::path& source, const fs::path& copy) {
  forEachEntry(copy, [&](const fs::path& path, const fs::file_status& status) {
    if (!fs::is_regular_file(status)) return;
    std::error_code error;
    // The walk goes over the copy and looks up each file's counterpart in the source, so an
    // archive already removed from the copy is not missed. A file without a counterpart is an
    // error.
    const auto modified = fs::last_write_time(source / path.lexically_relative(copy), error);
    if (!error) fs::last_write_time(path, modified, error);
    if (error) cannotWrite(path, error);
  });
}

// The copy is the tool's own: the archive goes from it, and its Info.plist
// neither reads the archive nor keeps its record, so that the launcher and
// the runtime look for none.
void leaveOutArchive(const ArchiveLeftOut& leftOut, const fs::path& copy) {
  std::error_code error;
  // Removing a file that is not there is no error to fs::remove, so only a real failure stops the
  // staging.
  fs::remove(copy / leftOut.archive, error);
  if (error) cannotWrite(copy / leftOut.archive, error);
  writeInfoPlist(copy / bundle_layout::kInfoPlist, leftOut.info);
}

}  // namespace

std::string gzipped(std::string_view bytes) {
  z_stream stream{};
  constexpr int kGzipWindow = 15 + 16;  // zlib's way of asking for a gzip header
  constexpr int kMemoryLevel = 8;
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindow, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw InputError("zlib could not start compressing");
  }
  // deflateBound gives room for the whole result in one call, so the single deflate below must
  // reach Z_STREAM_END; any other result is a failure.
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  // total_out is read before deflateEnd, and the stream is released before the check below can
  // throw.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw InputError("zlib could not compress a file of the package");
  return out;
}

namespace {

void addPackageFile(const PackageFile& file, const fs::path& root) {
  const fs::path path = under(root, file.target);
  createFolders(path.parent_path());
  std::error_code error;
  if (file.linkTo) {
    // The link's destination need not exist in the staging tree: it is an installed path, which
    // resolves once the package is installed.
    fs::create_symlink(*file.linkTo, path, error);
    if (error) cannotWrite(path, error);
  } else if (file.source) {
    copyFile(*file.source, path, error);
    if (error) throw InputError("cannot copy " + file.source->string() + " into the package: " + error.message());
  } else {
    writeFile(path, file.compressed ? gzipped(file.text) : file.text);
  }
}

}  // namespace

void stagePackageTree(const PackagePlan& plan, const std::vector<PackageFile>& formatFiles, const fs::path& bundle,
                      const fs::path& root) {
  const fs::path installed = under(root, plan.bundle);
  createFolders(installed.parent_path());
  copyFolder(bundle, installed, "the bundle");
  if (plan.archiveLeftOut) leaveOutArchive(*plan.archiveLeftOut, installed);
  // Runs after the archive is left out, so that the rewritten Info.plist also gets the time of the
  // bundle's own. The permissions set at the end do not alter modification times.
  keepTimes(bundle, installed);
  for (const auto& file : plan.files) addPackageFile(file, root);
  for (const auto& file : formatFiles) addPackageFile(file, root);
  normalisePermissions(root);
}

bool isSharedLibrary(const fs::path& file) {
  const std::string name = file.filename().string();
  return name.ends_with(".so") || name.find(".so.") != std::string::npos;
}

std::vector<fs::path> elfFiles(const fs::path& root) {
  std::vector<fs::path> found;
  forEachEntry(root, [&](const fs::path& path, const fs::file_status& status) {
    if (!fs::is_regular_file(status)) return;
    std::ifstream file(path, std::ios::binary);
    std::array<char, 4> magic{};
    // A file shorter than four bytes fails the read and is passed over. The literal is in two
    // pieces because E is a hexadecimal digit and would otherwise be read as part of the \x
    // escape.
    if (file.read(magic.data(), magic.size()) && std::string_view(magic.data(), magic.size()) ==
                                                     "\x7f"
                                                     "ELF") {
      found.push_back(path);
    }
  });
  // A directory walk has no fixed order, so sorting is what makes the result repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

std::uint64_t installedKibibytes(const fs::path& root) {
  constexpr std::uint64_t kKibibyte = 1024;
  std::uint64_t total = 0;
  forEachEntry(root, [&](const fs::path& path, const fs::file_status& status) {
    std::error_code error;
    // Adding 1023 before dividing rounds up: 1 byte counts as 1 KiB, 1025 bytes as 2, and an empty
    // file as 0. Root itself is not counted.
    total += fs::is_regular_file(status) ? (fs::file_size(path, error) + kKibibyte - 1) / kKibibyte : 1;
  });
  return total;
}

}  // namespace make_bundle
