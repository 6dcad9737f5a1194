// Removes the test run's shared products: ctest's fixture shared_products
// runs it before the first test that reads them, so that a run never meets
// what an interrupted one made, and after the last.
#include <filesystem>
#include <iostream>
#include <system_error>

#include "support/shared_products.hpp"

int main() {
  const auto root = test_support::SharedProducts::ofThisRun().root();
  std::error_code error;
  std::filesystem::remove_all(root, error);
  if (error) {
    std::cerr << "cannot remove " << root.string() << ": " << error.message() << "\n";
    return 1;
  }
  return 0;
}
