// The open copies of one panel. Every open copy is live: a refresh fills each
// of them, a change applies the copy it came from, and closing one leaves the
// others working.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/dialog.h"

// A panel field's text: at most PANEL_TEXT_SIZE - 1 bytes, the rest zeros.
constexpr int PANEL_TEXT_SIZE = 256;
void ReadPanelText(plat::HWND hDlg, int id, char (&text)[PANEL_TEXT_SIZE]);

struct PANEL_COPIES {
  std::vector<plat::HWND> ahDlg;  // oldest first
};

void AddPanelCopy(PANEL_COPIES& copies, plat::HWND hDlg);
void RemovePanelCopy(PANEL_COPIES& copies, plat::HWND hDlg);
// The close box: the copy is ended and forgotten; the others stay live.
void ClosePanelCopy(PANEL_COPIES& copies, plat::HWND hDlg);
// The copies still open, oldest first; copies ended by other means are dropped.
const std::vector<plat::HWND>& OpenPanelCopies(PANEL_COPIES& copies);
bool IsPanelCopy(PANEL_COPIES& copies, plat::HWND hDlg);
// The newest open copy, or null.
plat::HWND NewestPanelCopy(PANEL_COPIES& copies);
// Fills every open copy but `hFrom` (null: every one) with `fill`, the panel's
// refresh request set meanwhile so the writes' own notifications apply nothing.
void FillOtherPanelCopies(PANEL_COPIES& copies, plat::HWND hFrom, const std::function<void(plat::HWND)>& fill,
                          bool (*isRefreshPending)(), void (*setRefresh)(bool));
