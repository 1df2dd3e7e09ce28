// The tool settings panel (menu "ツールの設定(T)"): the interface's language
// and the folder quick saves go to. OK takes and keeps them (the settings
// file is written), Cancel and the close box leave them as they were. A
// folder that does not exist is refused, and the panel says so.
#pragma once

#include "platform/ui/dialog.h"

plat::INT_PTR SettingsPanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM lParam);
