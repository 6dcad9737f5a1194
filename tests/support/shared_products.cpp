/*
 * Hashes a product's inputs into a name and keeps the product in the folder of that name below the
 * root. A key is built by chaining text and file, each of which feeds a tag and then its data
 * through add, so the order of the calls changes the name. SharedProducts::get takes the product's
 * lock, looks for the folder, and otherwise has the caller fill a temporary one that it renames
 * into place before the lock goes. The shared state is all in the file system, which is how
 * separate objects and processes with one root work together.
 */
#include "support/shared_products.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "support/files.hpp"

namespace test_support {

namespace fs = std::filesystem;

namespace {

std::string fileBytes(const fs::path& file) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) throw std::runtime_error("a product's input is missing: " + file.string());
  return readFile(file);
}

// The lock of one product, held while it is looked for and made.
class ProductLock {
 public:
  explicit ProductLock(const fs::path& file) : descriptor_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (descriptor_ < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
    // The lock belongs to this opening of the file, so threads of one process, each with its own
    // ProductLock, also exclude each other. A signal that interrupts the wait only starts it
    // again.
    while (::flock(descriptor_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        // Kept before close, which may change errno; a constructor that throws gets no destructor
        // call, so the descriptor is closed here.
        const int error = errno;
        ::close(descriptor_);
        throw std::system_error(error, std::generic_category(), "cannot lock " + file.string());
      }
    }
  }
  // Closing releases the lock. The lock file stays, so that later askers lock the same one.
  ~ProductLock() { ::close(descriptor_); }
  ProductLock(const ProductLock&) = delete;
  ProductLock& operator=(const ProductLock&) = delete;

 private:
  int descriptor_;
};

}  // namespace

void ProductKey::add(const std::string& bytes) {
  // The length first, so that no two lists of parts run together alike.
  const std::string length = std::to_string(bytes.size()) + ":";
  // The parts "ab" and "c" are hashed as 2:ab1:c, "a" and "bc" as 1:a2:bc.
  for (const std::string* part : {&length, &bytes}) {
    for (const unsigned char byte : *part) {
      hash_ ^= byte;
      hash_ *= 1099511628211ULL;
    }
  }
}

ProductKey& ProductKey::text(const std::string& text) {
  add("text");
  add(text);
  return *this;
}

ProductKey& ProductKey::file(const fs::path& path) {
  add("file");
  add(path.string());
  std::error_code error;
  if (!fs::is_directory(path, error)) {
    add(fileBytes(path));
    return *this;
  }
  std::vector<fs::path> files;
  // An error ends the loop instead of throwing, and is reported after it.
  for (auto entry = fs::recursive_directory_iterator(path, error); !error && entry != fs::end(entry);
       entry.increment(error)) {
    if (entry->is_regular_file()) files.push_back(entry->path());
  }
  if (error) throw std::runtime_error("cannot read the product's input " + path.string() + ": " + error.message());
  // Directory order is unspecified, and the hash depends on order.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    add(file.lexically_relative(path).string());
    add(fileBytes(file));
  }
  return *this;
}

std::string ProductKey::name() const {
  char text[17];
  // Sixteen digits, padded with zeros, and the closing null fill the 17 bytes.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
  return text;
}

SharedProducts::SharedProducts(fs::path root) : root_(std::move(root)) {}

SharedProducts SharedProducts::ofThisRun() {
  return SharedProducts(fs::temp_directory_path() / SHARED_PRODUCTS_FOLDER);
}

fs::path SharedProducts::get(const ProductKey& key, const std::function<void(const fs::path&)>& make) const {
  fs::create_directories(root_);
  const std::string name = key.name();
  const fs::path product = root_ / name;
  const ProductLock lock(root_ / (name + ".lock"));
  if (fs::is_directory(product)) return product;
  // A maker killed on the way leaves its private folder, which no one
  // reads; the run's folder goes with it.
  std::string pattern = (root_ / (name + ".making.XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot make a folder in " + root_.string());
  }
  // mkdtemp has put the real name into pattern, and made the folder for its owner alone.
  const fs::path making = pattern;
  fs::permissions(making, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  try {
    make(making);
    // Both folders lie in root_, so the rename shows the whole product at once.
    fs::rename(making, product);
  } catch (...) {
    // A failed removal must not replace the exception being passed on.
    std::error_code ignored;
    fs::remove_all(making, ignored);
    throw;
  }
  return product;
}

}  // namespace test_support
