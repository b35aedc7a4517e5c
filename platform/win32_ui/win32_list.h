#pragma once
// List views in report form: their styles from a definition, and rows and cells by index.

#include <windows.h>

#include "platform/window_toolkit.h"

namespace signmaker::platform::win32 {

// Window styles and list-view extended styles of a list defined by `control`.
DWORD ReportListStyle(const ControlDef& control);
DWORD ReportListExtendedStyle(const ControlDef& control);

// Gives the list its extended styles, colours, columns and initial rows.
void SetUpReportList(HWND list, const ControlDef& control);

int ListRowCount(HWND list);
int ListColumnCount(HWND list);
// Index of a new empty row at the end; -1 when it could not be added.
int ListAppendRow(HWND list);
void ListSetCell(HWND list, int row, int column, const Text& text);
// Empty for a cell outside the list.
Text ListCell(HWND list, int row, int column);
// The selected row; -1 when none.
int ListSelection(HWND list);
// Selects `row` and makes it the focused row; a row outside the list clears both.
void ListSelect(HWND list, int row);

}  // namespace signmaker::platform::win32
