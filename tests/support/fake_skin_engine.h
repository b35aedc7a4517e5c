#pragma once
// The skin engine of tests: loads nothing; writes each attach into a log, keeps the
// bytes it was told to expect and gives the outcome the test sets.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/skin_engine.h"

namespace signmaker::fakes {

using Log = std::vector<std::string>;

class FakeSkinEngine : public platform::SkinEngine {
 public:
  explicit FakeSkinEngine(Log& log) : log_(log) {}
  std::span<const std::uint8_t> expected;
  platform::Status outcome;
  platform::Status Attach(const platform::Path& libraryPath, std::span<const std::uint8_t> expectedBytes,
                          const platform::Path& skinFile, const Text& password) override {
    log_.push_back("Attach " + libraryPath.ToGbk() + " " + skinFile.ToGbk() + " [" + password + "]");
    expected = expectedBytes;
    return outcome;
  }

 private:
  Log& log_;
};

}  // namespace signmaker::fakes
