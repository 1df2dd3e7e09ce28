/*
 * Keeps each panel's list of open dialog copies and prunes it lazily. OpenPanelCopies drops every
 * handle that is no longer a window each time it runs, and IsPanelCopy and NewestPanelCopy read
 * through it, so neither reports a copy ended elsewhere.
 */
#include "editor/panels/panel_copies.h"

#include <algorithm>

void AddPanelCopy(PANEL_COPIES& copies, plat::HWND hDlg) {
  // A null handle or one already listed is skipped, so each copy is listed once.
  if (hDlg && !IsPanelCopy(copies, hDlg)) copies.ahDlg.push_back(hDlg);
}

void RemovePanelCopy(PANEL_COPIES& copies, plat::HWND hDlg) {
  copies.ahDlg.erase(std::remove(copies.ahDlg.begin(), copies.ahDlg.end(), hDlg), copies.ahDlg.end());
}

void ClosePanelCopy(PANEL_COPIES& copies, plat::HWND hDlg) {
  plat::EndDialog(hDlg, 0);
  RemovePanelCopy(copies, hDlg);
}

const std::vector<plat::HWND>& OpenPanelCopies(PANEL_COPIES& copies) {
  std::erase_if(copies.ahDlg, [](plat::HWND h) { return !plat::IsWindow(h); });
  return copies.ahDlg;
}

bool IsPanelCopy(PANEL_COPIES& copies, plat::HWND hDlg) {
  const auto& open = OpenPanelCopies(copies);
  return std::find(open.begin(), open.end(), hDlg) != open.end();
}

plat::HWND NewestPanelCopy(PANEL_COPIES& copies) {
  const auto& open = OpenPanelCopies(copies);
  return open.empty() ? nullptr : open.back();
}

void FillOtherPanelCopies(PANEL_COPIES& copies, plat::HWND hFrom, const std::function<void(plat::HWND)>& fill,
                          bool (*isRefreshPending)(), void (*setRefresh)(bool)) {
  const bool bPending = isRefreshPending();
  // With the request set, the fills' own change notifications apply nothing; restoring bPending
  // rather than false keeps a refresh already requested.
  setRefresh(true);
  for (plat::HWND hCopy : OpenPanelCopies(copies))
    if (hCopy != hFrom) fill(hCopy);
  setRefresh(bPending);
}

void ReadPanelText(plat::HWND hDlg, int id, char (&text)[PANEL_TEXT_SIZE]) {
  // Zeroing first leaves every byte past the text zero, whatever the read writes.
  for (char& c : text) c = '\0';
  plat::GetDlgItemTextA(hDlg, id, text, PANEL_TEXT_SIZE);
}
