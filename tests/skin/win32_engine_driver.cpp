// The skin engines' contract driven on Windows: a sample window of the Win32 controls
// that the engine paints, and what it shows read back through the window's own painting
// into a bitmap; and the cases only the Windows loader has.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/skin_engine.h"
#include "resources/skin_blocks.h"
#include "tests/skin/skin_engine_driver.h"
#include "tests/support/status_printer.h"

namespace signmaker::skin_test {
namespace {

namespace fs = std::filesystem;
using platform::SkinEngine;
using platform::StatusCode;

constexpr wchar_t SampleClass[] = L"SkinSampleWindow";

// Runs the thread's pending messages, painting included.
void RunPending() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

class Win32Sample final : public SampleWindow {
 public:
  Win32Sample() {
    RECT frame{0, 0, 400, 300};
    ::AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    window_ = ::CreateWindowExW(0, SampleClass, L"样例", WS_OVERLAPPEDWINDOW, 20, 20, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    button_ = Child(0, L"Button", L"制作", WS_TABSTOP | BS_PUSHBUTTON, {10, 10, 100, 30});
    edit_ = Child(WS_EX_CLIENTEDGE, L"Edit", L"", WS_TABSTOP | ES_AUTOHSCROLL, {10, 50, 150, 24});
    tabs_ = Child(0, WC_TABCONTROLW, L"", WS_CLIPSIBLINGS, {10, 90, 180, 80});
    for (const wchar_t* title : {L"页一", L"页二"}) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<wchar_t*>(title);
      const int count = static_cast<int>(::SendMessageW(tabs_, TCM_GETITEMCOUNT, 0, 0));
      ::SendMessageW(tabs_, TCM_INSERTITEMW, count, reinterpret_cast<LPARAM>(&item));
    }
    list_ = Child(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", LVS_REPORT, {200, 10, 190, 100});
    for (const wchar_t* title : {L"标题", L"二"}) {
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.cx = 80;
      column.pszText = const_cast<wchar_t*>(title);
      const int count = static_cast<int>(
          ::SendMessageW(reinterpret_cast<HWND>(::SendMessageW(list_, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0));
      ::SendMessageW(list_, LVM_INSERTCOLUMNW, count, reinterpret_cast<LPARAM>(&column));
    }
    ::ShowWindow(window_, SW_SHOWNOACTIVATE);
    ::UpdateWindow(window_);
    RunPending();
  }
  ~Win32Sample() override {
    ::DestroyWindow(window_);
    RunPending();
  }
  Win32Sample(const Win32Sample&) = delete;
  Win32Sample& operator=(const Win32Sample&) = delete;

  HWND Handle(Control control) const {
    switch (control) {
      case Control::Window: return window_;
      case Control::Button: return button_;
      case Control::EditBox: return edit_;
      case Control::Tabs: return tabs_;
      case Control::ListHeader: return reinterpret_cast<HWND>(::SendMessageW(list_, LVM_GETHEADER, 0, 0));
    }
    return nullptr;
  }

 private:
  HWND Child(DWORD extended, const wchar_t* type, const wchar_t* text, DWORD style, RECT place) {
    HWND child = ::CreateWindowExW(extended, type, text, WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                                   place.right, place.bottom, window_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return child;
  }

  HWND window_ = nullptr, button_ = nullptr, edit_ = nullptr, tabs_ = nullptr, list_ = nullptr;
};

class Win32Driver final : public EngineDriver {
 public:
  Win32Driver() {
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = ::DefWindowProcW;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.lpszClassName = SampleClass;
    ::RegisterClassExW(&type);
  }

  void PlainLook() override {}
  std::unique_ptr<SampleWindow> OpenSampleWindow() override { return std::make_unique<Win32Sample>(); }

  // The control's inside, painted afresh and read back from its window.
  Snapshot Shoot(SampleWindow& sample, Control control) override {
    HWND target = dynamic_cast<Win32Sample&>(sample).Handle(control);
    ::RedrawWindow(target, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RunPending();
    RECT area{};
    ::GetClientRect(target, &area);
    const int width = area.right, height = area.bottom;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    Snapshot shot{width, height, {}};
    void* bits = nullptr;
    HDC memory = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory != nullptr && bitmap != nullptr) {
      HGDIOBJ before = ::SelectObject(memory, bitmap);
      HDC shown = ::GetDC(target);
      ::BitBlt(memory, 0, 0, width, height, shown, 0, 0, SRCCOPY);
      ::ReleaseDC(target, shown);
      ::GdiFlush();
      const auto* pixels = static_cast<const std::uint32_t*>(bits);
      for (int i = 0; i < width * height; ++i) {
        shot.pixels.push_back(Pixel{static_cast<std::uint8_t>(pixels[i] >> 16), static_cast<std::uint8_t>(pixels[i] >> 8),
                                    static_cast<std::uint8_t>(pixels[i])});
      }
      ::SelectObject(memory, before);
    }
    if (bitmap != nullptr) ::DeleteObject(bitmap);
    if (memory != nullptr) ::DeleteDC(memory);
    return shot;
  }
};

// The engine's folder is a link that another process switches, as fast as it can, between
// a folder with the program's engine and one with a foreign library of the same name.
// Whenever the bytes compared are the program's, the file loaded is the one compared:
// the foreign library is never loaded, however the switches fall between the comparison
// and the load. The link is switched Linux-side, as Wine keeps its links there.
TEST_F(SkinEngineTest, OnlyTheComparedFileIsLoadedWhileAFolderLinkSwitches) {
  using UnixFileName = char*(__cdecl*)(const wchar_t*);
  const auto unixFileName = reinterpret_cast<UnixFileName>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixFileName == nullptr) GTEST_SKIP() << "the link is switched through Wine's own file names";
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  WriteBytes(dir_ / "a" / "jedata.dll", SkinEngineBlock());
  fs::copy_file(fs::path(L"" SIGNMAKER_PLANTED_ENGINE), dir_ / "b" / "jedata.dll");
  char* unixDir = unixFileName(dir_.c_str());
  ASSERT_NE(unixDir, nullptr);
  const std::string folder(unixDir);
  ::HeapFree(::GetProcessHeap(), 0, unixDir);
  // The switcher ends once "stop" appears, or after a bounded number of switches should
  // it never come; it holds none of the test's output, takes its link away (which Wine
  // would not remove as a link) and says it ended in "stopped".
  std::wstring command = L"/bin/sh -c \"exec </dev/null >/dev/null 2>&1; cd '" + fs::path(folder).wstring() +
                         L"' || exit; n=0; while [ ! -e stop ] && [ $n -lt 100000 ]; do "
                         L"ln -sfn a cur.new && mv -Tf cur.new cur; ln -sfn b cur.new && mv -Tf cur.new cur; "
                         L"n=$((n+1)); done; rm -f cur cur.new; : > stopped\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION switcher{};
  ASSERT_TRUE(::CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &switcher));
  ::CloseHandle(switcher.hThread);
  ::CloseHandle(switcher.hProcess);
  const platform::Path engine = platform::Join(platform::Path((dir_ / "cur").native()), "jedata.dll");
  int loaded = 0, refused = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const StatusCode code = SkinEngine::Default().Attach(engine, SkinEngineBlock(), SkinFile(), "").Code();
    if (code == StatusCode::Ok) ++loaded;
    if (code == StatusCode::Mismatch) ++refused;
  }
  WriteBytes(dir_ / "stop", std::vector<std::uint8_t>{});
  // Wine gives no handle to wait on for a Linux process; its own mark tells its end.
  for (int wait = 0; wait < 300 && !fs::exists(dir_ / "stopped"); ++wait) ::Sleep(100);
  EXPECT_TRUE(fs::exists(dir_ / "stopped"));
  wchar_t ran[8] = {};
  EXPECT_EQ(::GetEnvironmentVariableW(L"SIGNMAKER_PLANTED_ENGINE_RAN", ran, 8), 0u) << "the foreign library was loaded";
  // Both folders were met: the switches did fall between the attaches.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

TEST_F(SkinEngineTest, AFileOpenForWritingIsNotLoaded) {
  // A writer could change the bytes between the comparison and the load.
  const std::wstring path = (dir_ / "jedata.dll").wstring();
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(AttachCode(), StatusCode::SystemError);
  CloseHandle(writer);
}

}  // namespace

EngineDriver& Driver() {
  static Win32Driver driver;
  return driver;
}

}  // namespace signmaker::skin_test
