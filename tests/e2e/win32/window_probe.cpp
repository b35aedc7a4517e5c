// window_probe: what the end-to-end tests under Wine need to know about the windows on
// the Wine desktop, and the one thing they do through the system rather than through the
// mouse and keyboard (closing a window as its close button does).
//   window_probe windows           visible top-level windows: HWND x y width height title
//   window_probe controls HWND     its visible controls: HWND x y width height class text
//   window_probe client HWND       its client area: x y width height
//   window_probe close HWND        asks the window to close (SC_CLOSE)
//   window_probe desktop           the desktop folder as Windows names it
// Positions are in screen pixels, which are the X display's under Wine's own desktop.
// Texts are written as UTF-8, one window a line, fields separated by tabs.

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

void Print(const std::wstring& line) {
  const std::wstring withEnd = line + L"\n";
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, withEnd.data(), static_cast<int>(withEnd.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, withEnd.data(), static_cast<int>(withEnd.size()), utf8.data(), size, nullptr,
                        nullptr);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

// The window's text as the window itself gives it (GetWindowText would give only the
// caption that the system keeps for a window of another process, empty for edit boxes).
std::wstring TextOf(HWND window) {
  wchar_t buffer[512] = {};
  DWORD_PTR copied = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000,
                             &copied)) {
    buffer[0] = L'\0';
  }
  std::wstring text(buffer);
  for (wchar_t& c : text) {
    if (c == L'\t' || c == L'\r' || c == L'\n') c = L' ';
  }
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t buffer[256] = {};
  ::GetClassNameW(window, buffer, 256);
  return buffer;
}

std::wstring Handle(HWND window) { return std::to_wstring(reinterpret_cast<std::uintptr_t>(window)); }

BOOL CALLBACK PrintTopLevel(HWND window, LPARAM) {
  RECT r{};
  if (!::IsWindowVisible(window) || !::GetWindowRect(window, &r)) return TRUE;
  Print(Handle(window) + L"\t" + std::to_wstring(r.left) + L"\t" + std::to_wstring(r.top) + L"\t" +
        std::to_wstring(r.right - r.left) + L"\t" + std::to_wstring(r.bottom - r.top) + L"\t" + TextOf(window));
  return TRUE;
}

BOOL CALLBACK PrintControl(HWND window, LPARAM) {
  RECT r{};
  if (!::IsWindowVisible(window) || !::GetWindowRect(window, &r)) return TRUE;
  Print(Handle(window) + L"\t" + std::to_wstring(r.left) + L"\t" + std::to_wstring(r.top) + L"\t" +
        std::to_wstring(r.right - r.left) + L"\t" + std::to_wstring(r.bottom - r.top) + L"\t" + ClassOf(window) +
        L"\t" + TextOf(window));
  return TRUE;
}

HWND WindowFrom(const wchar_t* text) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::wcstoull(text, nullptr, 10)));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"windows" && argc == 2) {
    ::EnumWindows(&PrintTopLevel, 0);
    return 0;
  }
  if (command == L"controls" && argc == 3) {
    const HWND window = WindowFrom(argv[2]);
    if (!::IsWindow(window)) return 1;
    ::EnumChildWindows(window, &PrintControl, 0);
    return 0;
  }
  if (command == L"client" && argc == 3) {
    const HWND window = WindowFrom(argv[2]);
    RECT r{};
    POINT origin{0, 0};
    if (!::IsWindow(window) || !::GetClientRect(window, &r) || !::ClientToScreen(window, &origin)) return 1;
    Print(std::to_wstring(origin.x) + L"\t" + std::to_wstring(origin.y) + L"\t" + std::to_wstring(r.right) + L"\t" +
          std::to_wstring(r.bottom));
    return 0;
  }
  if (command == L"close" && argc == 3) {
    const HWND window = WindowFrom(argv[2]);
    return ::IsWindow(window) && ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
  }
  if (command == L"desktop" && argc == 2) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path))) return 1;
    Print(path);
    return 0;
  }
  std::fputs("usage: window_probe windows | controls HWND | client HWND | close HWND | desktop\n", stderr);
  return 2;
}
