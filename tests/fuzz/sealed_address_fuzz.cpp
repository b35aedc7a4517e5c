// Picture addresses from arbitrary bytes, as a client may ask for them: nothing reads out
// of bounds, only addresses that this seal made open, and words sealed come back whole.

#include "services/picture_seal.h"
#include "tests/fuzz/fuzz_target.h"

using namespace signmaker::services;
using signmaker::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const PictureSeal seal = PictureSeal::Random();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto order = seal.Open(input)) {
    Require(seal.Seal(*order) == input, "an address opens only in the form the seal gives it");
  }
  const PictureOrder order{size == 0 ? 0 : data[0], std::string(input)};
  Require(seal.Open(seal.Seal(order)) == order, "sealed words open whole");
  return 0;
}
