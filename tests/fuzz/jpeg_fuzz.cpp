// JPEG decoding of hostile bytes (tests/fuzz/rgba_decoder_fuzz.h).

#include "platform/jpeg/jpeg_reader.h"
#include "tests/fuzz/rgba_decoder_fuzz.h"

// Runs the shared hostile-bytes checks on the JPEG decoder, also requiring every decoded picture
// to be opaque.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  signmaker::fuzz::DecodeHostileBytes(signmaker::platform::jpeg::DecodeJpegRgba, data, size, true);
  return 0;
}
