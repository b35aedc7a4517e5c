// A hand-run check of the Win32 windows: opens the main window with its styles and a
// picture and the update window with a download row, optionally skinned, checks what
// the window functions give back, and closes both after a few seconds from another
// thread. Prints each check; exits 0 when all of them held.
//
//   ui_harness.exe [--picture FILE] [--skin-engine DLL --skin-file FILE] [--seconds N] [--modal]
//                  [--message-box] [--driven]
//
// With --modal the update window runs as a modal dialog after the main window is shown.
// With --message-box a message box opens over the windows and closes a second before them.
// It prints where the controls are on the screen ("at WHAT x y", the middle of each); with
// --driven it expects that meanwhile someone (drive_under_wine.sh) clicked row 5 of the
// style list, pressed the Down key, clicked the first line and typed "abc", Enter and "d",
// pressed Tab and the space bar (which clicks the make button, the next tab stop),
// clicked the make button, and rested the mouse on the update list's second row.

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/wide_text.h"
#include "platform/win32_ui/win32_toolkit.h"
#include "resources/main_window_def.h"
#include "resources/update_window_def.h"

namespace {

using namespace signmaker;
using platform::win32::Narrow;

int failures = 0;

void Check(bool held, const char* what) {
  std::printf("%s %s\n", held ? "ok  " : "FAIL", what);
  if (!held) ++failures;
}

Bytes ReadFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Options {
  std::wstring picture, skinEngine, skinFile;
  int seconds = 5;
  bool modal = false;
  bool messageBox = false;
  bool driven = false;
};

Options ParseOptions(int argc, wchar_t** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::wstring word = argv[i];
    const bool hasValue = i + 1 < argc;
    if (word == L"--picture" && hasValue)
      options.picture = argv[++i];
    else if (word == L"--skin-engine" && hasValue)
      options.skinEngine = argv[++i];
    else if (word == L"--skin-file" && hasValue)
      options.skinFile = argv[++i];
    else if (word == L"--seconds" && hasValue)
      options.seconds = std::stoi(argv[++i]);
    else if (word == L"--modal")
      options.modal = true;
    else if (word == L"--message-box")
      options.messageBox = true;
    else if (word == L"--driven")
      options.driven = true;
  }
  return options;
}

// The colour of the background that `control`'s parent gives it, as a static control
// asks for it.
COLORREF BackgroundOf(HWND control) {
  HDC dc = ::GetDC(control);
  const auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(::GetParent(control), WM_CTLCOLORSTATIC,
                                                             reinterpret_cast<WPARAM>(dc),
                                                             reinterpret_cast<LPARAM>(control)));
  ::ReleaseDC(control, dc);
  LOGBRUSH colour{};
  if (brush == nullptr || ::GetObjectW(brush, sizeof colour, &colour) != sizeof colour) return CLR_INVALID;
  return colour.lbColor;
}

// Loads the skin engine and applies the skin file as the program does at start, after
// trying it with files it must refuse. `probe` is a control without colours of its own.
void ApplySkin(const Options& options, HWND probe) {
  if (options.skinEngine.empty()) return;
  HMODULE engine = ::LoadLibraryW(options.skinEngine.c_str());
  Check(engine != nullptr, "skin engine loads");
  if (engine == nullptr) return;
  using AttachEntry = int(__stdcall*)(const char*, const char*);
  const auto attach =
      reinterpret_cast<AttachEntry>(reinterpret_cast<void (*)()>(::GetProcAddress(engine, "SkinH_AttachEx")));
  Check(attach != nullptr, "skin engine exports SkinH_AttachEx undecorated");
  if (attach == nullptr) return;
  const Text skinFile = Narrow(options.skinFile);

  // One byte of the payload changed: the checksum no longer matches.
  Bytes damaged = ReadFile(options.skinFile);
  if (damaged.size() > 40) damaged[40] ^= 0x20;
  wchar_t folder[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, folder);
  const std::wstring damagedPath = std::wstring(folder) + L"damaged.she";
  std::ofstream(damagedPath.c_str(), std::ios::binary)
      .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
  Check(attach(Narrow(damagedPath).c_str(), "") == 0, "a damaged skin file is refused");
  Check(attach(skinFile.c_str(), "secret") == 0, "a password is refused");
  Check(attach("C:\\no such folder\\皮肤.she", "") == 0, "a missing skin file is refused");
  Check(attach("CONIN$", "") == 0, "a console device as skin file is refused");
  // A pipe with a server that never writes: reading it would never end.
  HANDLE pipe = ::CreateNamedPipeW(L"\\\\.\\pipe\\signmaker-skin", PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0,
                                   0, 0, nullptr);
  Check(attach("\\\\.\\pipe\\signmaker-skin", "") == 0, "a pipe as skin file is refused without waiting");
  if (pipe != INVALID_HANDLE_VALUE) ::CloseHandle(pipe);
  Check(BackgroundOf(probe) == ::GetSysColor(COLOR_BTNFACE), "refused skin files leave the system's colours");

  Check(attach(skinFile.c_str(), "") == 1, "skin applied");
  // The skin file's "all Window #202225".
  Check(BackgroundOf(probe) == RGB(0x20, 0x22, 0x25), "the skin's window colour reaches the controls");
}

// Prints the middle of `area` (client coordinates of `window`) on the screen.
void PrintAt(const char* what, HWND window, RECT area) {
  POINT middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  ::ClientToScreen(window, &middle);
  std::printf("at %s %ld %ld\n", what, middle.x, middle.y);
}

void PrintControlAt(const char* what, HWND control) {
  RECT area{};
  ::GetClientRect(control, &area);
  PrintAt(what, control, area);
}

void PrintRowAt(const char* what, HWND list, int row) {
  RECT area{};
  area.left = LVIR_LABEL;
  ::SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&area));
  PrintAt(what, list, area);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const Options options = ParseOptions(argc, argv);
  auto& toolkit = platform::WindowToolkit::Default();
  namespace names = MainWindowControls;

  auto main = toolkit.OpenWindow(MainWindowDef());
  int firstLinePresses = 0, makeClicks = 0, rowFocusEvents = 0;
  main->OnCreated([&] {
    ApplySkin(options, static_cast<platform::win32::Win32Window&>(*main).ControlHandle(names::Option));
  });
  main->OnRowFocused(names::StyleList, [&] {
    ++rowFocusEvents;
    main->SetText(names::Status,
                  "正在制作" + main->Cell(names::StyleList, main->Selection(names::StyleList), 0));
  });
  main->OnMousePressed(names::FirstLine, platform::MouseButton::Left, [&] {
    ++firstLinePresses;
    main->SetText(names::FirstLine, "");
  });
  main->OnClicked(names::MakeButton, [&] { ++makeClicks; });

  Check(main->RowCount(names::StyleList) == 153, "the style list holds 153 rows");
  Check(main->Cell(names::StyleList, 3, 0) == "举心形牌子照", "row 3 reads back its caption");
  Check(main->Cell(names::StyleList, 153, 0).empty() && main->Cell(names::StyleList, 0, 1).empty(),
        "cells outside the list read as empty");
  Check(main->Selection(names::StyleList) == -1, "no row is selected at first");
  Check(main->GetText(names::FirstLine) == "砚禾网络", "the first line holds its initial text");
  main->SetText(names::FirstLine, "第一行\r\n第二行");
  Check(main->GetText(names::FirstLine) == "第一行\r\n第二行", "a multi-line box keeps \\r\\n line breaks");
  Check(main->IsChecked(names::Option), "the option is ticked");
  Check(main->AppendRow(names::Picture) == -1, "a picture area is no list");

  const Bytes odd = {0x00, 0xFF, 0x42, 0x00};
  Check(main->SetPicture(names::Picture, odd).Code() == platform::StatusCode::NotPicture,
        "bytes that are no picture are said to be none");
  Check(main->Picture(names::Picture) == odd, "bytes that are no picture are held exactly");
  if (!options.picture.empty()) {
    const Bytes picture = ReadFile(options.picture);
    Check(main->SetPicture(names::Picture, picture).IsOk(), "a picture is shown");
    Check(!picture.empty() && main->Picture(names::Picture) == picture,
          "the picture's bytes are held exactly");
  }
  main->SetSelection(names::StyleList, 3);
  Check(main->Selection(names::StyleList) == 3, "row 3 is selected");
  Check(main->GetText(names::Status).empty(), "a selection by the program raises no row-focused event");
  // Short enough to show whether the status box centres its text.
  main->SetText(names::Status, "制作完成");

  // Tasks posted from another thread run on this one, in order.
  std::vector<int> ran;
  const DWORD windowThread = ::GetCurrentThreadId();
  bool onWindowThread = true;

  namespace updateNames = UpdateWindowControls;
  auto updateDef = UpdateWindowDef();
  if (!options.modal) updateDef.y = 680;
  if (options.driven) {
    // Room for a second row, on which the mouse comes to rest.
    updateDef.height += 40;
    for (auto& control : updateDef.controls) {
      if (control.name == updateNames::List) control.height += 40;
    }
  }
  auto update = toolkit.OpenWindow(updateDef);
  int ticks = 0, hoverFocusEvents = 0;
  update->OnTimer(updateNames::Timer, [&] { ++ticks; });
  update->OnRowFocused(updateNames::List, [&] { ++hoverFocusEvents; });
  update->OnCreated([&] {
    update->RemoveAllRows(updateNames::List);
    const char* rows[][6] = {{"1", "vink.zip", "1.21 MB", "3.47 MB", "34%", "升级中"},
                             {"2", "vink.zip", "0 B", "3.47 MB", "0%", "升级中"}};
    for (const auto& cells : rows) {
      const int row = update->AppendRow(updateNames::List);
      for (int column = 0; column < 6; ++column)
        update->SetCell(updateNames::List, row, column, cells[column]);
    }
    update->SetSelection(updateNames::List, 0);
  });

  std::thread closer([&] {
    for (int i = 0; i < 100; ++i) {
      toolkit.PostToWindowThread([&, i] {
        ran.push_back(i);
        onWindowThread = onWindowThread && ::GetCurrentThreadId() == windowThread;
      });
    }
    std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
    toolkit.PostToWindowThread([&] {
      update->Close();
      // The main window closes as by its close button.
      ::PostMessageW(static_cast<platform::win32::Win32Window&>(*main).handle(), WM_CLOSE, 0, 0);
    });
  });
  if (options.messageBox) {
    std::thread([&toolkit, seconds = options.seconds] {
      std::this_thread::sleep_for(std::chrono::seconds(seconds > 1 ? seconds - 1 : 0));
      toolkit.PostToWindowThread([] {
        // Runs inside the message box's own loop.
        if (HWND box = ::FindWindowW(L"#32770", platform::win32::Wide("信息：").c_str())) {
          ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
      });
    }).detach();
  }

  main->Show();
  if (!options.modal) update->Show();
  auto* shown = static_cast<platform::win32::Win32Window*>(main.get());
  PrintRowAt("row5", shown->ControlHandle(names::StyleList), 5);
  PrintControlAt("firstline", shown->ControlHandle(names::FirstLine));
  PrintControlAt("make", shown->ControlHandle(names::MakeButton));
  if (!options.modal) {
    PrintRowAt("updaterow1",
               static_cast<platform::win32::Win32Window&>(*update).ControlHandle(updateNames::List), 1);
  }
  std::fflush(stdout);
  if (options.messageBox) {
    toolkit.PostToWindowThread([&] { toolkit.ShowMessageBox("请联网后再打开本软件", "信息："); });
  }
  if (options.modal) {
    update->RunModal();
    Check(true, "the modal update window returned once closed");
  }
  toolkit.RunMessageLoop();
  closer.join();

  bool inOrder = ran.size() == 100;
  for (std::size_t i = 0; inOrder && i < ran.size(); ++i) inOrder = ran[i] == static_cast<int>(i);
  Check(inOrder, "100 posted tasks ran in the order they were posted");
  Check(onWindowThread, "posted tasks ran on the window thread");
  Check(update->Cell(updateNames::List, 0, 5) == "升级中", "the update list's row reads back");
  if (!options.driven)
    Check(update->Selection(updateNames::List) == 0, "the update list's first row is selected");
  Check(options.seconds < 2 || ticks > 0, "the update window's timer ran");
  if (options.driven) {
    Check(rowFocusEvents == 2, "a click on row 5 and the Down key each raised one row-focused event");
    Check(main->Selection(names::StyleList) == 6, "the Down key moved the selection to row 6");
    Check(main->GetText(names::Status) == "正在制作" + main->Cell(names::StyleList, 6, 0),
          "the status box names the focused row");
    Check(firstLinePresses == 1 && main->GetText(names::FirstLine) == "abc\r\nd",
          "the press emptied the first line, which kept the focus for the typed text, Enter included");
    Check(makeClicks == 2,
          "Tab went on from the first line to the make button; space and a click clicked it");
    Check(update->Selection(updateNames::List) == 1 && hoverFocusEvents == 1,
          "the update list's second row, where the mouse rested, became the selected and focused row");
  }
  std::printf("%d failed\n", failures);
  return failures == 0 ? 0 : 1;
}
