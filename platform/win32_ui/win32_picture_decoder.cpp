/*
 * Decodes picture bytes into premultiplied 32-bit BGRA pixels, choosing the decoder by the format
 * PictureFormatOf recognises. PNG and JPEG go through the RGBA readers shared with Linux, whose
 * output is then reordered and premultiplied here. BMP and GIF go through the Windows Imaging
 * Component, which converts straight to premultiplied BGRA. Each failure shown here, including a
 * failed allocation, returns nullopt instead of a partial picture.
 */
#include "platform/win32_ui/win32_picture_decoder.h"

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <climits>
#include <exception>

#include "platform/jpeg/jpeg_reader.h"
#include "platform/picture_format.h"
#include "platform/png/png_reader.h"
#include "platform/win32/win32_handle.h"

namespace signmaker::platform::win32 {
namespace {

// COM on the calling thread for as long as it lives, when the thread has none yet.
class ComScope {
 public:
  // CoInitializeEx also succeeds, with S_FALSE, when the thread already has this apartment, and
  // that call needs its CoUninitialize as well; on a thread in another apartment mode it fails,
  // and nothing is undone.
  ComScope() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

// The picture that one of the decoders shared with Linux finds in the bytes; their
// straight RGBA becomes premultiplied BGRA.
std::optional<PicturePixels> DecodeShared(const Bytes& bytes, RgbaDecoder decode) {
  PicturePixels picture;
  // The reader calls this once it knows the size; null from a failed allocation reaches the reader
  // in place of a buffer.
  const bool decoded = decode(bytes, [&picture](unsigned width, unsigned height) -> std::uint8_t* {
    try {
      picture.bgra.resize(static_cast<std::size_t>(width) * height * 4);
    } catch (const std::exception&) {
      return nullptr;
    }
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    return picture.bgra.data();
  });
  if (!decoded) return std::nullopt;
  // Each pixel changes from straight RGBA to premultiplied BGRA: (200, 100, 50, 128) becomes (25,
  // 50, 100, 128), for example (50 × 128 + 127) / 255 = 25.
  for (std::size_t at = 0; at < picture.bgra.size(); at += 4) {
    std::uint8_t* p = picture.bgra.data() + at;
    const unsigned alpha = p[3];
    // Red is saved first because p[0] is overwritten with blue before red is needed.
    const std::uint8_t red = p[0];
    p[0] = static_cast<std::uint8_t>((p[2] * alpha + 127) / 255);
    p[1] = static_cast<std::uint8_t>((p[1] * alpha + 127) / 255);
    p[2] = static_cast<std::uint8_t>((red * alpha + 127) / 255);
  }
  return picture;
}

// The first frame of a picture in the `container` format, through the system's
// imaging component.
std::optional<PicturePixels> DecodeWithImagingComponent(const Bytes& bytes, const GUID& container) {
  // InitializeFromMemory takes a DWORD length, so larger inputs are refused before the cast below.
  if (bytes.size() > UINT_MAX) return std::nullopt;
  // Declared before every COM reference, so it is destroyed after them and COM stays up while they
  // are released.
  const ComScope com;
  ComRef<IWICImagingFactory> factory;
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out())))) {
    return std::nullopt;
  }
  ComRef<IWICStream> stream;
  if (FAILED(factory.Get()->CreateStream(stream.Out()))) return std::nullopt;
  // The stream only reads from the buffer, which outlives it.
  if (FAILED(
          stream.Get()->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())))) {
    return std::nullopt;
  }
  ComRef<IWICBitmapDecoder> decoder;
  if (FAILED(factory.Get()->CreateDecoder(container, nullptr, decoder.Out())) ||
      FAILED(decoder.Get()->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand))) {
    return std::nullopt;
  }
  ComRef<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder.Get()->GetFrame(0, frame.Out()))) return std::nullopt;

  // The size comes from the header; nothing of the pixels is decoded before it is checked.
  UINT width = 0, height = 0;
  // Sizes outside WithinPictureLimits stop here, before the pixel buffer is sized from them.
  if (FAILED(frame.Get()->GetSize(&width, &height)) || !WithinPictureLimits(width, height)) return std::nullopt;

  ComRef<IWICFormatConverter> converter;
  if (FAILED(factory.Get()->CreateFormatConverter(converter.Out())) ||
      FAILED(converter.Get()->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                   nullptr, 0.0, WICBitmapPaletteTypeCustom))) {
    return std::nullopt;
  }
  PicturePixels picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  // Rows of width × 4 bytes with no padding, the layout MakeBitmap copies from.
  const UINT stride = width * 4;
  const std::size_t size = static_cast<std::size_t>(stride) * height;
  try {
    picture.bgra.resize(size);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // A null rectangle asks for the whole frame.
  if (FAILED(converter.Get()->CopyPixels(nullptr, stride, static_cast<UINT>(size), picture.bgra.data()))) {
    return std::nullopt;
  }
  return picture;
}

}  // namespace

std::optional<PicturePixels> DecodePictureWin32(const Bytes& bytes) {
  switch (PictureFormatOf(bytes)) {
    case PictureFormat::Png: return DecodeShared(bytes, png::DecodePngRgba);
    case PictureFormat::Jpeg: return DecodeShared(bytes, jpeg::DecodeJpegRgba);
    case PictureFormat::Bmp: return DecodeWithImagingComponent(bytes, GUID_ContainerFormatBmp);
    case PictureFormat::Gif: return DecodeWithImagingComponent(bytes, GUID_ContainerFormatGif);
    case PictureFormat::None: break;
  }
  // Bytes of no recognised format end here with no picture.
  return std::nullopt;
}

}  // namespace signmaker::platform::win32
