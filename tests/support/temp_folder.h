#pragma once
// A fresh temporary folder for a test, removed with everything in it, and what tests
// that look at the files in it share.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/path.h"

namespace signmaker::testing {

class TempFolder {
 public:
  TempFolder() {
    // A name nobody else has taken: create_directory fails on one that exists.
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path candidate = base / ("signmaker-test-" + std::to_string(random()));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) {
        path_ = candidate;
        return;
      }
    }
    ADD_FAILURE() << "no temporary folder";
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder's path followed by the separator and `name`, as the program holds it.
  platform::Path File(std::string_view name) const { return platform::Path((path_ / name).native()); }

 private:
  std::filesystem::path path_;
};

// A path of the test's as the program holds it.
inline platform::Path At(const std::filesystem::path& path) { return platform::Path(path.native()); }

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace signmaker::testing
