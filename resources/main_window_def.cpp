/*
 * Builds the main window's definition. A check box sits above the client area, and a tab control
 * fills it; the tab control's page holds the style list, the picture area, the status box, the
 * first-line box and the make and save buttons. Second-line and third-line boxes lie past the
 * page's right edge. Controls are pushed with parents before children, so the tab control comes
 * ahead of every control that names it as parent.
 */
#include "resources/main_window_def.h"

#include "resources/style_captions.h"

namespace signmaker {
namespace {

using platform::Colour;
using platform::ControlDef;
using platform::ControlKind;
using platform::PlacedControl;

constexpr Colour White{255, 255, 255};
constexpr Colour Black{0, 0, 0};
// The list, the first line and the status box use the CJK font at this height.
constexpr int LargeFontPixels = 19;

}  // namespace

platform::WindowDef MainWindowDef() {
  namespace names = MainWindowControls;
  platform::WindowDef window;
  window.name = "MainWindow";
  window.title = Text(ProductTitle);
  window.x = 50;
  window.y = 50;
  window.width = 646;
  window.height = 579;

  // At y -16 with height 16 the box ends at y 0, wholly above the client area, so by the toolkit's
  // rule it is never a tab stop; it starts checked.
  ControlDef option = PlacedControl(names::Option, ControlKind::CheckBox, {}, 0, -16, 120, 16, "不编码字母数字");
  option.checked = true;
  window.controls.push_back(option);

  // The text is the tab control's single tab title; the controls below that name names::Tabs as
  // parent are placed on its page.
  window.controls.push_back(PlacedControl(names::Tabs, ControlKind::TabControl, {}, 0, 0, 640, 576, "头像"));

  ControlDef list = PlacedControl(names::StyleList, ControlKind::ListView, names::Tabs, 0, 0, 200, 536);
  // A single column titled with the product title, 230 pixels wide inside a 200-pixel list.
  list.columns = {{Text(ProductTitle), 230}};
  // One row per caption, in the order StyleCaptions gives them, so row i shows caption i.
  for (const std::string_view caption : StyleCaptions()) list.rows.emplace_back(caption);
  list.fontPixels = LargeFontPixels;
  list.textColour = White;
  list.backColour = Black;
  list.handCursor = true;
  list.accessibleName = "举牌样式";
  window.controls.push_back(list);

  ControlDef picture = PlacedControl(names::Picture, ControlKind::PictureBox, names::Tabs, 200, 0, 440, 456);
  // The picture area takes no keyboard focus; a screen reader still finds it by its accessible
  // name.
  picture.tabStop = false;
  picture.accessibleName = "制作的图片";
  window.controls.push_back(picture);

  ControlDef status = PlacedControl(names::Status, ControlKind::EditBox, names::Tabs, 208, 459, 192, 37);
  status.centred = true;
  // Disabled, the box takes neither input nor focus but keeps its white-on-black colours, and the
  // program can still set its text.
  status.enabled = false;
  status.fontPixels = LargeFontPixels;
  status.textColour = White;
  status.backColour = Black;
  status.accessibleName = "状态";
  window.controls.push_back(status);

  ControlDef firstLine =
      PlacedControl(names::FirstLine, ControlKind::EditBox, names::Tabs, 400, 456, 240, 96, "砚禾网络");
  // Enter starts a new line here, and GetText gives the lines joined by "\r\n".
  firstLine.multiLine = true;
  firstLine.fontPixels = LargeFontPixels;
  firstLine.textColour = White;
  firstLine.backColour = Black;
  firstLine.accessibleName = "牌子上的字";
  window.controls.push_back(firstLine);

  // The status box ends at y 496, and the make and save buttons sit side by side below it at y
  // 500, spanning x 200 to 400.
  ControlDef make = PlacedControl(names::MakeButton, ControlKind::Button, names::Tabs, 200, 500, 100, 50, "马上制作");
  make.handCursor = true;
  window.controls.push_back(make);
  window.controls.push_back(
      PlacedControl(names::SaveButton, ControlKind::Button, names::Tabs, 300, 500, 100, 50, "保存举牌"));

  // The page keeps the tab control's 640-pixel width, so at x 640 this box shows no part of itself
  // and is never a tab stop; its text stays readable by the program.
  ControlDef secondLine =
      PlacedControl(names::SecondLine, ControlKind::EditBox, names::Tabs, 640, 360, 224, 40, "第二行");
  secondLine.textColour = White;
  secondLine.backColour = Black;
  secondLine.accessibleName = "第二行";
  window.controls.push_back(secondLine);

  // At x 744 this box also lies wholly right of the page, so it is never a tab stop either.
  ControlDef thirdLine =
      PlacedControl(names::ThirdLine, ControlKind::EditBox, names::Tabs, 744, 440, 224, 40, "第三行");
  thirdLine.textColour = Black;
  thirdLine.backColour = Black;
  thirdLine.accessibleName = "第三行";
  window.controls.push_back(thirdLine);
  return window;
}

}  // namespace signmaker
