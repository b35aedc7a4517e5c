/*
 * Builds the update window's definition. The fields of default ControlDefs are set one by one, so
 * any position left unset stays 0. The list and the manual download button share the visible
 * 692-pixel width; the timer has no place, and the four hidden buttons and the URL box lie outside
 * that width.
 */
#include "resources/update_window_def.h"

namespace signmaker {

platform::WindowDef UpdateWindowDef() {
  namespace names = UpdateWindowControls;
  using platform::ControlDef;
  using platform::ControlKind;

  platform::WindowDef window;
  window.name = "UpdateWindow";
  window.title = "在线更新.更新完毕后请查看电脑桌面 .如不能自动更新-请点击下方 手动下载";
  window.x = 50;
  window.y = 50;
  window.width = 692;
  window.height = 74;

  ControlDef list;
  list.name = Text(names::List);
  list.kind = ControlKind::ListView;
  // The list spans x 0 to 608, and the manual button starts right at x 608.
  list.width = 608;
  list.height = 64;
  list.textColour = platform::Colour{0, 0, 0};
  list.backColour = platform::Colour{255, 255, 255};
  // The columns stay in the order of UpdateListColumns, whose indices 0 to 5 name them.
  list.columns = {{"ID", 50}, {"文件名", 120}, {"已完成大小", 150}, {"文件大小", 150}, {"进度", 50}, {"状态", 70}};
  list.showHeader = true;
  list.fullRowSelect = true;
  list.hotTracking = true;
  list.reorderableColumns = true;
  list.sunkenBorder = true;
  list.keepSelectionVisible = true;
  list.accessibleName = "下载列表";
  window.controls.push_back(list);

  ControlDef manual;
  manual.name = Text(names::ManualDownload);
  manual.kind = ControlKind::Button;
  manual.x = 608;
  manual.width = 80;
  manual.height = 48;
  manual.text = "手动下载";
  window.controls.push_back(manual);

  ControlDef timer;
  timer.name = Text(names::Timer);
  timer.kind = ControlKind::Timer;
  // The OnTimer handler registered for this control runs every 800 ms while the window exists.
  timer.intervalMs = 800;
  window.controls.push_back(timer);

  // Right of the visible area.
  const struct {
    std::string_view name;
    int y, width;
    const char* text;
  } hiddenButtons[] = {{names::Start, 64, 75, "开始下载"},
                       {names::PauseAll, 96, 75, "全暂停"},
                       {names::ResumeAll, 128, 76, "全部继续"},
                       {names::StopAll, 160, 75, "全部停止"}};
  // Each button is 32 high and the y values step by 32 from 64, so they stack without gaps; x 693
  // lies one pixel past the 692 width.
  for (const auto& hidden : hiddenButtons) {
    ControlDef button;
    button.name = Text(hidden.name);
    button.kind = ControlKind::Button;
    button.x = 693;
    button.y = hidden.y;
    button.width = hidden.width;
    button.height = 32;
    button.text = hidden.text;
    window.controls.push_back(button);
  }

  // Left of the visible area.
  ControlDef url;
  url.name = Text(names::Url);
  url.kind = ControlKind::EditBox;
  // With x -688 and width 584 the box ends at x -104, wholly left of the window.
  url.x = -688;
  url.y = 56;
  url.width = 584;
  url.height = 32;
  // The box starts with the build-time package URL.
  url.text = Text(PackageUrl);
  url.accessibleName = "更新包地址";
  window.controls.push_back(url);
  return window;
}

}  // namespace signmaker
