// The ground field's and the wall's panels (dialogs 106 and 107): the grid's
// corner, rows, columns and block size; every change rebuilds the grid from
// what the fields say. Values no grid is built from leave the mesh as it was,
// and the panel's message line (control 1010) says why; it is empty while the
// mesh is what the fields say. Follows the emitter status panel's refresh
// protocol.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/ui/dialog.h"
#include "frame/panel_refresh.h"

plat::INT_PTR FieldPanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR WallPanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM lParam);
// Whether the panel fills and applies this copy: every open copy.
bool IsFieldPanelCopy(plat::HWND hDlg);
bool IsWallPanelCopy(plat::HWND hDlg);

// --- shared with the clear colour panel ----------------------------------------

// The whole text as one number, blanks around it allowed. False for text that
// is not exactly one number (empty, a lone sign, letters after the digits):
// such text is refused, not read as 0. "inf" and "nan" are numbers here; the
// caller decides about them.
bool PanelTextToNumber(const char* text, double& value);

// `pattern` with each "%s" replaced by the next part, in order: the panels'
// messages keep the form of their English glosses.
std::string PanelMessage(std::string_view pattern, std::initializer_list<std::string_view> parts);
