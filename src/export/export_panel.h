// The export panel (dialog 113): the command line's choices (kind, file,
// size, frames, every, warm-up, background, scene or particles alone, alpha,
// a closed loop), an Export that writes a fresh run of the effect seen from
// the camera as it is now (see window_export.h), Cancel, the run's progress
// and outcome, which hidden emitters it leaves out, and the view the effect
// keeps for exports: "Keep this view in the effect" and its undoing.
#pragma once

#include "platform/ui/dialog.h"

plat::INT_PTR ExportPanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM lParam);
bool IsExportPanelCopy(plat::HWND hDlg);
// Once a frame: every open copy shows the export's progress and the kept view.
void RefreshExportPanel();
