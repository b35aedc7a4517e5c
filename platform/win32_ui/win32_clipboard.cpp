/*
 * Decodes a picture and builds two copies of it in movable global memory before the clipboard is
 * opened: a PNG made from straightened RGBA, and a 24-bit DIB laid over white. The clipboard is
 * then held only for emptying it and handing both copies over. ClipboardOpened closes it on every
 * return. Each memory block leaves its GlobalMemory only after SetClipboardData has accepted it.
 */
#include "platform/win32_ui/win32_clipboard.h"

#include <cstring>
#include <optional>

#include "platform/png/png_writer.h"
#include "platform/win32/system_error.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32_ui/win32_picture_decoder.h"

namespace signmaker::platform::win32 {
namespace {

// The clipboard, open for as long as it lives.
class ClipboardOpened {
 public:
  // Remembers whether the open worked, so the destructor closes only a clipboard this object
  // opened.
  explicit ClipboardOpened(HWND owner) : open_(::OpenClipboard(owner) != 0) {}
  ~ClipboardOpened() {
    if (open_) ::CloseClipboard();
  }
  ClipboardOpened(const ClipboardOpened&) = delete;
  ClipboardOpened& operator=(const ClipboardOpened&) = delete;
  bool IsOpen() const { return open_; }

 private:
  bool open_;
};

// `bytes` in movable global memory, as the clipboard takes them.
GlobalMemory ToGlobal(const Bytes& bytes) {
  GlobalMemory memory(::GlobalAlloc(GMEM_MOVEABLE, bytes.size()));
  if (!memory) return memory;
  void* at = ::GlobalLock(memory.Get());
  // A failed lock gives an empty GlobalMemory, which the caller treats as a lack of memory.
  if (at == nullptr) return GlobalMemory();
  std::memcpy(at, bytes.data(), bytes.size());
  ::GlobalUnlock(memory.Get());
  return memory;
}

// The picture's pixels as straight RGBA rows, top to bottom.
Bytes StraightRgba(const PicturePixels& picture) {
  Bytes rgba(picture.bgra.size());
  // The decoder's pixels are premultiplied BGRA: each colour is divided back by alpha, rounded to
  // the nearest value, and B and R swap places. For alpha 128 and a premultiplied 64, the result
  // is (64*255+64)/128 = 128; a fully transparent pixel becomes 0.
  for (std::size_t i = 0; i + 3 < picture.bgra.size(); i += 4) {
    const unsigned alpha = picture.bgra[i + 3];
    const auto straight = [alpha](unsigned premultiplied) {
      return static_cast<std::uint8_t>(alpha == 0 ? 0 : (premultiplied * 255 + alpha / 2) / alpha);
    };
    rgba[i] = straight(picture.bgra[i + 2]);
    rgba[i + 1] = straight(picture.bgra[i + 1]);
    rgba[i + 2] = straight(picture.bgra[i]);
    rgba[i + 3] = static_cast<std::uint8_t>(alpha);
  }
  return rgba;
}

// A packed 24-bit bottom-up DIB of the picture (header and pixels), laid over white.
Bytes Dib(const PicturePixels& picture) {
  // DIB rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, padded to 16.
  const std::size_t stride = (static_cast<std::size_t>(picture.width) * 3 + 3) & ~std::size_t{3};
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = picture.width;
  header.biHeight = picture.height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(picture.height));
  Bytes dib(sizeof header + header.biSizeImage, 0);
  std::memcpy(dib.data(), &header, sizeof header);
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* from = picture.bgra.data() + static_cast<std::size_t>(y) * picture.width * 4;
    // Row y goes to row height-1-y, since a positive biHeight means the DIB is stored bottom-up.
    std::uint8_t* to = dib.data() + sizeof header + static_cast<std::size_t>(picture.height - 1 - y) * stride;
    // BGRA and the DIB share B, G, R order, so the channels copy in place and alpha is dropped; a
    // colour of 100 at alpha 200 gives 100+55 = 155.
    for (int x = 0; x < picture.width; ++x, from += 4, to += 3) {
      // Premultiplied colours over white: colour + (255 - alpha).
      for (int c = 0; c < 3; ++c) to[c] = static_cast<std::uint8_t>(from[c] + (255 - from[3]));
    }
  }
  return dib;
}

}  // namespace

Status PutPictureOnClipboard(HWND owner, const Bytes& picture) {
  const std::optional<PicturePixels> pixels = DecodePictureWin32(picture);
  if (!pixels) return Status::NotPicture("the bytes show as no picture");
  const Bytes rgba = StraightRgba(*pixels);
  GlobalMemory png = ToGlobal(png::EncodePngRgba(static_cast<unsigned>(pixels->width),
                                                 static_cast<unsigned>(pixels->height), rgba.data()));
  GlobalMemory dib = ToGlobal(Dib(*pixels));
  if (!png || !dib) return Status::SystemError("no memory for the picture");
  const UINT pngFormat = ::RegisterClipboardFormatW(L"PNG");
  const ClipboardOpened clipboard(owner);
  if (!clipboard.IsOpen()) return ErrorStatus(::GetLastError());
  // Emptying also makes `owner` the clipboard's owner; from here on, a failure leaves the
  // clipboard empty or holding only the PNG.
  if (pngFormat == 0 || !::EmptyClipboard()) return ErrorStatus(::GetLastError());
  // The clipboard owns the memory it took.
  if (::SetClipboardData(pngFormat, png.Get()) == nullptr) return ErrorStatus(::GetLastError());
  // Released only after SetClipboardData succeeded, since the clipboard then owns the block; on
  // failure, the GlobalMemory still holds it.
  static_cast<void>(png.Release());
  if (::SetClipboardData(CF_DIB, dib.Get()) == nullptr) return ErrorStatus(::GetLastError());
  static_cast<void>(dib.Release());
  return {};
}

}  // namespace signmaker::platform::win32
