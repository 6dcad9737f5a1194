#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace test_support {

// What a product is made from: texts (the arguments, the test's own data)
// and files, by their bytes, so that a rebuilt tool or jar never meets the
// output of the one before.
class ProductKey {
 public:
  ProductKey& text(const std::string& text);
  // A regular file's bytes, or every regular file below a folder with its
  // path relative to it; throws when it cannot be read.
  ProductKey& file(const std::filesystem::path& path);

  // Names the product: the same inputs, the same name.
  [[nodiscard]] std::string name() const;

 private:
  void add(const std::string& bytes);

  std::uint64_t hash_ = 14695981039346656037ULL;
};

// Products of long runs (jlink images, training runs, packages) that
// several tests read: the first test to ask makes one, those that ask
// meanwhile, from other processes too, wait for it, and the rest of the run
// reads it. Only a finished product is ever seen: it is made in a private
// folder and renamed into place.
class SharedProducts {
 public:
  explicit SharedProducts(std::filesystem::path root);

  // The test run's: a folder of TMPDIR that ctest's fixture shared_products
  // empties before the first reader and removes after the last.
  static SharedProducts ofThisRun();

  [[nodiscard]] const std::filesystem::path& root() const { return root_; }

  // The product's folder, which make filled when it was asked for first. A
  // make that throws leaves nothing behind, and the next one to ask makes
  // it again. Readers copy what they change.
  [[nodiscard]] std::filesystem::path get(const ProductKey& key,
                                          const std::function<void(const std::filesystem::path&)>& make) const;

 private:
  std::filesystem::path root_;
};

}  // namespace test_support
