/*
 * Shows the sky dome's centre, radius and division count in a dialog panel and rebuilds the dome
 * from them. On WM_INITDIALOG the procedure keeps the panel handle in g_hPanel and registers
 * FillDomePanel, so a refresh request can write the dome's current values into the fields. A
 * control command then reads all five fields back through ApplyDomePanel and rebuilds the dome
 * from them together.
 */
#include "editor/dome_panel.h"

#include "editor/emitter_panel.h"
#include "scene/sky_dome.h"

namespace {

constexpr int IDC_CENTER_X = 1001;
constexpr int IDC_CENTER_Y = 1002;
constexpr int IDC_CENTER_Z = 1003;
constexpr int IDC_RADIUS = 1004;
constexpr int IDC_NUMBER = 1005;
// 1006, the texture field, is neither written nor read.
constexpr int TEXT_SIZE = 256;

plat::HWND g_hPanel = nullptr;

// The buffer is zeroed first, so a field that cannot be read yields an empty string rather than
// leftover text.
void ReadText(int id, char (&text)[TEXT_SIZE]) {
  for (char& c : text) c = '\0';
  plat::GetDlgItemTextA(g_hPanel, id, text, TEXT_SIZE);
}

void FillDomePanel();

}  // namespace

plat::INT_PTR DomePanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM) {
  switch (uMsg) {
    case plat::WM_INITDIALOG:
      g_hPanel = hDlg;
      SetDomePanelFiller(FillDomePanel);
      return TRUE;
    case plat::WM_COMMAND:
      // Any command from a control with a nonzero id rebuilds from every field at once, unless a
      // panel refresh is still pending.
      if (!IsDomePanelRefreshPending() && plat::LOWORD(wParam) != 0) ApplyDomePanel();
      return FALSE;
    case plat::WM_CLOSE:
      plat::EndDialog(hDlg, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

namespace {
// Shows the dome's parameters in the panel (called through the refresh request).
void FillDomePanel() {
  const SKY_DOME_PARAM param = GetSkyDomeParam();
  SetDlgItemFloat(g_hPanel, IDC_CENTER_X, param.position.x);
  SetDlgItemFloat(g_hPanel, IDC_CENTER_Y, param.position.y);
  SetDlgItemFloat(g_hPanel, IDC_CENTER_Z, param.position.z);
  SetDlgItemFloat(g_hPanel, IDC_RADIUS, param.radius);
  // The division count is shown through the float setter and read back as an int by
  // ApplyDomePanel.
  SetDlgItemFloat(g_hPanel, IDC_NUMBER, static_cast<float>(param.divisionCount));
}
}  // namespace

void ApplyDomePanel() {
  char text[TEXT_SIZE];
  D3DXVECTOR3 coord;
  ReadText(IDC_CENTER_X, text);
  coord.x = PanelTextToFloat(text);
  ReadText(IDC_CENTER_Y, text);
  coord.y = PanelTextToFloat(text);
  ReadText(IDC_CENTER_Z, text);
  coord.z = PanelTextToFloat(text);
  ReadText(IDC_RADIUS, text);
  const float fRadius = PanelTextToFloat(text);
  ReadText(IDC_NUMBER, text);
  const int nNumber = PanelTextToInt(text);
  // The rebuild keeps the dome as it was for values it cannot build.
  RebuildSkyDome(coord.x, coord.y, coord.z, fRadius, static_cast<unsigned int>(nNumber));
}

plat::HWND GetDomePanelWindow() { return g_hPanel; }
