#include "editor/panels/dome_panel.h"

#include "editor/panels/panel_copies.h"
#include "editor/panels/panel_fields.h"
#include "scene/sky_dome.h"

namespace {

constexpr int IDC_CENTER_X = 1001;
constexpr int IDC_CENTER_Y = 1002;
constexpr int IDC_CENTER_Z = 1003;
constexpr int IDC_RADIUS = 1004;
constexpr int IDC_NUMBER = 1005;
// 1006, the texture field, is neither written nor read.
constexpr int TEXT_SIZE = PANEL_TEXT_SIZE;

PANEL_COPIES g_copies;  // every open copy: the refresh fills them all

void FillDomePanel();

}  // namespace

plat::INT_PTR DomePanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM) {
  switch (uMsg) {
    case plat::WM_INITDIALOG:
      AddPanelCopy(g_copies, hDlg);
      SetDomePanelFiller(FillDomePanel);
      return TRUE;
    case plat::WM_COMMAND:
      if (!IsDomePanelRefreshPending() && plat::LOWORD(wParam) != 0) ApplyDomePanel(hDlg);
      return FALSE;
    case plat::WM_CLOSE:
      ClosePanelCopy(g_copies, hDlg);
      return TRUE;
    default:
      return FALSE;
  }
}

namespace {
void FillDomeCopy(plat::HWND hDlg) {
  const SKY_DOME_PARAM param = GetSkyDomeParam();
  SetDlgItemFloat(hDlg, IDC_CENTER_X, param.position.x);
  SetDlgItemFloat(hDlg, IDC_CENTER_Y, param.position.y);
  SetDlgItemFloat(hDlg, IDC_CENTER_Z, param.position.z);
  SetDlgItemFloat(hDlg, IDC_RADIUS, param.radius);
  SetDlgItemFloat(hDlg, IDC_NUMBER, static_cast<float>(param.divisionCount));
}

// Shows the dome's parameters in every open copy (called through the refresh request).
void FillDomePanel() {
  for (plat::HWND hDlg : OpenPanelCopies(g_copies)) FillDomeCopy(hDlg);
}
}  // namespace

void ApplyDomePanel(plat::HWND hDlg) {
  char text[TEXT_SIZE];
  D3DXVECTOR3 coord;
  ReadPanelText(hDlg, IDC_CENTER_X, text);
  coord.x = PanelTextToFloat(text);
  ReadPanelText(hDlg, IDC_CENTER_Y, text);
  coord.y = PanelTextToFloat(text);
  ReadPanelText(hDlg, IDC_CENTER_Z, text);
  coord.z = PanelTextToFloat(text);
  ReadPanelText(hDlg, IDC_RADIUS, text);
  const float fRadius = PanelTextToFloat(text);
  ReadPanelText(hDlg, IDC_NUMBER, text);
  const int nNumber = PanelTextToInt(text);
  // The rebuild keeps the dome as it was for values it cannot build.
  RebuildSkyDome(coord.x, coord.y, coord.z, fRadius, static_cast<unsigned int>(nNumber));
  // The other copies follow at once.
  FillOtherPanelCopies(g_copies, hDlg, FillDomeCopy, IsDomePanelRefreshPending, SetDomePanelRefresh);
}

void ApplyDomePanel() {
  if (plat::HWND hDlg = NewestPanelCopy(g_copies)) ApplyDomePanel(hDlg);
}

bool IsDomePanelCopy(plat::HWND hDlg) { return IsPanelCopy(g_copies, hDlg); }
