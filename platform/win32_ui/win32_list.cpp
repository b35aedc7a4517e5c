/*
 * Drives list views in report form through their messages. SetUpReportList builds a list from its
 * definition in a fixed order: extended styles and colours first, then one column per column
 * definition, then one row per row text, with that text in the first column only. The cell
 * functions check the row against the live item count and the column against the header's item
 * count (HasCell), so a cell outside the list is not written and reads as empty text.
 */
#include "platform/win32_ui/win32_list.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "platform/win32/wide_text.h"

namespace signmaker::platform::win32 {
namespace {

COLORREF ToColorRef(const Colour& colour) { return RGB(colour.red, colour.green, colour.blue); }

bool HasCell(HWND list, int row, int column) {
  // The column count comes from the list's header control; when LVM_GETHEADER gives none, the list
  // counts as having no columns and no cell exists.
  return row >= 0 && row < ListRowCount(list) && column >= 0 && column < ListColumnCount(list);
}

}  // namespace

DWORD ReportListStyle(const ControlDef& control) {
  DWORD style = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL;
  if (control.keepSelectionVisible) style |= LVS_SHOWSELALWAYS;
  if (!control.showHeader) style |= LVS_NOCOLUMNHEADER;
  return style;
}

DWORD ReportListExtendedStyle(const ControlDef& control) {
  DWORD style = 0;
  if (control.fullRowSelect) style |= LVS_EX_FULLROWSELECT;
  // Every row's text underlined, the hot one highlighted with the hand cursor, hover
  // selects, one click activates.
  if (control.hotTracking) {
    style |= LVS_EX_TRACKSELECT | LVS_EX_ONECLICKACTIVATE | LVS_EX_UNDERLINEHOT | LVS_EX_UNDERLINECOLD;
  }
  if (control.reorderableColumns) style |= LVS_EX_HEADERDRAGDROP;
  return style;
}

void SetUpReportList(HWND list, const ControlDef& control) {
  const DWORD extended = ReportListExtendedStyle(control);
  ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
  if (control.textColour) ::SendMessageW(list, LVM_SETTEXTCOLOR, 0, ToColorRef(*control.textColour));
  if (control.backColour) {
    ::SendMessageW(list, LVM_SETBKCOLOR, 0, ToColorRef(*control.backColour));
    ::SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, ToColorRef(*control.backColour));
  }
  int index = 0;
  for (const ColumnDef& column : control.columns) {
    std::wstring title = Wide(column.title);
    LVCOLUMNW item{};
    item.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    item.fmt = LVCFMT_LEFT;
    item.cx = column.width;
    item.pszText = title.data();
    // Each column's subitem index is its position, which is the column index that ListSetCell and
    // ListCell take.
    item.iSubItem = index;
    ::SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&item));
    ++index;
  }
  for (const Text& row : control.rows) {
    const int added = ListAppendRow(list);
    // A row that could not be inserted (-1) is skipped, so the remaining rows still go in.
    if (added >= 0) ListSetCell(list, added, 0, row);
  }
}

int ListRowCount(HWND list) { return static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

int ListColumnCount(HWND list) {
  HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
  return header != nullptr ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int ListAppendRow(HWND list) {
  wchar_t empty[] = L"";
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  // Inserting at the present row count puts the row at the end; LVM_INSERTITEMW returns its index,
  // or -1 on failure.
  item.iItem = ListRowCount(list);
  item.pszText = empty;
  return static_cast<int>(::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

void ListSetCell(HWND list, int row, int column, const Text& text) {
  if (!HasCell(list, row, column)) return;
  std::wstring wide = Wide(text);
  LVITEMW item{};
  // LVM_SETITEMTEXTW reads only iSubItem and pszText, so no mask is needed.
  item.iSubItem = column;
  item.pszText = wide.data();
  ::SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

Text ListCell(HWND list, int row, int column) {
  if (!HasCell(list, row, column)) return {};
  // The list copies at most the buffer's length less one; a text that fills the buffer
  // may have been cut, so the buffer grows until it does not.
  std::wstring buffer(256, L'\0');
  for (;;) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    const auto length = static_cast<std::size_t>(
        ::SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    // Example: a 300-character cell in the 256-wide buffer comes back as 255, and 256 is not below
    // 256, so the buffer grows to 1024; the next call gives 300, 301 < 1024, and the text is kept.
    // At 1 << 20 characters the loop stops growing and keeps what it has.
    if (length + 1 < buffer.size() || buffer.size() >= (1u << 20)) {
      // The min keeps the resize inside the buffer should the list report more than it had room to
      // copy.
      buffer.resize(std::min(length, buffer.size()));
      return Narrow(buffer);
    }
    buffer.assign(buffer.size() * 4, L'\0');
  }
}

int ListSelection(HWND list) {
  // Starting from -1 searches from the first row; LVS_SINGLESEL allows at most one selected row.
  return static_cast<int>(::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void ListSelect(HWND list, int row) {
  LVITEMW clear{};
  clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  clear.state = 0;
  ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
  if (row < 0 || row >= ListRowCount(list)) return;
  LVITEMW select{};
  select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  select.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&select));
  ::SendMessageW(list, LVM_SETSELECTIONMARK, 0, row);
  ::SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
}

}  // namespace signmaker::platform::win32
