// PNG decoding of hostile bytes (tests/fuzz/rgba_decoder_fuzz.h).

#include "platform/png/png_reader.h"
#include "tests/fuzz/rgba_decoder_fuzz.h"

// Runs the shared hostile-bytes checks on the PNG decoder, without the opacity check, since PNG
// may carry transparency.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  signmaker::fuzz::DecodeHostileBytes(signmaker::platform::png::DecodePngRgba, data, size, false);
  return 0;
}
