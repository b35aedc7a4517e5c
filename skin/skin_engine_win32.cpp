// The skin engine as a 32-bit Windows DLL. Its one entry point reads the skin file and
// keeps it decoded for the program's windows, which take their look from it.
// Windows drawn from it come with the program's own Win32 windows; until then the
// entry point checks and holds the skin.

#include <windows.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "skin/skin_file.h"

namespace {

std::mutex skin_mutex;
std::optional<signmaker::skin::SkinFile> applied;

// The caller's GBK path as UTF-16 (code page 936); empty when it is no GBK text.
std::wstring WidePath(const char* gbk) {
  const int length = static_cast<int>(std::strlen(gbk));
  if (length == 0) return {};
  const int needed = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk, length, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk, length, wide.data(), needed);
  return wide;
}

std::optional<std::vector<std::uint8_t>> ReadSmallFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> bytes;
  LARGE_INTEGER size{};
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
      static_cast<std::uint64_t>(size.QuadPart) <= signmaker::skin::MaxSkinFileSize) {
    std::vector<std::uint8_t> read(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    if (read.empty() || (ReadFile(file, read.data(), static_cast<DWORD>(read.size()), &got, nullptr) &&
                         got == read.size())) {
      bytes = std::move(read);
    }
  }
  CloseHandle(file);
  return bytes;
}

}  // namespace

// Applies the skin file at `skinFile` (GBK path). `password` is not used: our skin
// files are not encrypted. Returns 1 when the skin was taken, 0 when the file is
// missing or refused.
extern "C" __declspec(dllexport) int __cdecl SkinH_AttachEx(const char* skinFile, const char* password) {
  (void)password;
  if (skinFile == nullptr) return 0;
  const auto bytes = ReadSmallFile(WidePath(skinFile));
  if (!bytes) return 0;
  auto decoded = signmaker::skin::DecodeSkinFile(*bytes);
  if (!decoded) return 0;
  std::lock_guard lock(skin_mutex);
  applied = std::move(decoded);
  return 1;
}
