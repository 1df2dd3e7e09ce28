// The main window's menu commands (WM_COMMAND from menu 101).
#pragma once

#include "platform/os/os.h"
#include "platform/ui/dialog.h"

// Marks the items without an action unavailable: they are drawn grey and
// cannot be chosen (choosing one by id still does nothing).
void InitMenu(plat::HWND hWnd);
void OnMenuCommand(plat::HWND hWnd, plat::WPARAM wParam);

// The export panel's procedure: the export lives above the editor, so the
// shell hands it over; until then "Export..." does nothing.
void SetExportPanelProc(plat::DLGPROC proc);
