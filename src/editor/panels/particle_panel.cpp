#include "editor/panels/particle_panel.h"

#include "editor/panels/panel_copies.h"
#include "editor/panels/panel_fields.h"
#include "particle/particle.h"

namespace {

constexpr int IDC_ADD = 1016;
constexpr int IDC_SUB = 1013;
constexpr int IDC_AUTO_ROTATION = 1014;
constexpr int IDC_LIGHTING = 1015;
constexpr int TEXT_SIZE = 256;

// Fields of the three vectors, x, y, z each.
constexpr int GRAVITY_IDS[3] = {1023, 1004, 1005};
constexpr int AMBIENT_IDS[3] = {1006, 1007, 1008};
constexpr int ROTATION_IDS[3] = {1009, 1010, 1011};

PANEL_COPIES g_copies;  // every open copy: the refresh fills them all

void ShowVector(plat::HWND hDlg, const int (&ids)[3], const D3DXVECTOR3& v) {
  SetDlgItemFloat(hDlg, ids[0], v.x);
  SetDlgItemFloat(hDlg, ids[1], v.y);
  SetDlgItemFloat(hDlg, ids[2], v.z);
}

float ReadFloat(plat::HWND hDlg, int id) {
  char text[TEXT_SIZE] = {};
  plat::GetDlgItemTextA(hDlg, id, text, TEXT_SIZE);
  return PanelTextToFloat(text);
}

void ReadVector(plat::HWND hDlg, const int (&ids)[3], D3DXVECTOR3& v) {
  v.x = ReadFloat(hDlg, ids[0]);
  v.y = ReadFloat(hDlg, ids[1]);
  v.z = ReadFloat(hDlg, ids[2]);
}

bool IsChecked(plat::HWND hDlg, int id) {
  return plat::SendMessageA(plat::GetDlgItem(hDlg, id), plat::BM_GETCHECK, 0, 0) != 0;
}

// A box shows its switch; setting it sends no notification.
void ShowCheck(plat::HWND hDlg, int id, bool bOn) {
  const plat::LRESULT state = bOn ? plat::BST_CHECKED : plat::BST_UNCHECKED;
  plat::SendMessageA(plat::GetDlgItem(hDlg, id), plat::BM_SETCHECK, static_cast<plat::WPARAM>(state), 0);
}

void FillParticlePanel();

}  // namespace

plat::INT_PTR ParticlePanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM) {
  switch (uMsg) {
    case plat::WM_INITDIALOG:
      AddPanelCopy(g_copies, hDlg);
      SetParticlePanelFiller(FillParticlePanel);
      return TRUE;
    case plat::WM_COMMAND: {
      // The boxes toggle themselves; a click sets the switch to the box's new state.
      const int id = plat::LOWORD(wParam);
      if (id == IDC_ADD) SetParticleAdd(IsChecked(hDlg, IDC_ADD));
      else if (id == IDC_SUB) SetParticleSub(IsChecked(hDlg, IDC_SUB));
      else if (id == IDC_AUTO_ROTATION) SetParticleAutoRotation(IsChecked(hDlg, IDC_AUTO_ROTATION));
      else if (id == IDC_LIGHTING) SetParticleLighting(IsChecked(hDlg, IDC_LIGHTING));
      if (!IsParticlePanelRefreshPending() && id != 0) ApplyParticlePanel(hDlg);
      return FALSE;
    }
    case plat::WM_CLOSE:
      ClosePanelCopy(g_copies, hDlg);
      return TRUE;
    default:
      return FALSE;
  }
}

namespace {
void FillParticleCopy(plat::HWND hDlg) {
  ShowVector(hDlg, GRAVITY_IDS, g_vecGravity);
  ShowVector(hDlg, AMBIENT_IDS, g_vecAmbient);
  ShowVector(hDlg, ROTATION_IDS, g_vecRotation);
  // The boxes show the switches as they are, so a click toggles the real state.
  ShowCheck(hDlg, IDC_ADD, g_bAdd);
  ShowCheck(hDlg, IDC_SUB, g_bSub);
  ShowCheck(hDlg, IDC_AUTO_ROTATION, g_bAutoRotation);
  ShowCheck(hDlg, IDC_LIGHTING, g_bLighting);
}

// Shows the global vectors in every open copy (called through the refresh request).
void FillParticlePanel() {
  for (plat::HWND hDlg : OpenPanelCopies(g_copies)) FillParticleCopy(hDlg);
}
}  // namespace

void ApplyParticlePanel(plat::HWND hDlg) {
  ReadVector(hDlg, GRAVITY_IDS, g_vecGravity);
  ReadVector(hDlg, AMBIENT_IDS, g_vecAmbient);
  ReadVector(hDlg, ROTATION_IDS, g_vecRotation);
  // The other copies follow at once.
  FillOtherPanelCopies(g_copies, hDlg, FillParticleCopy, IsParticlePanelRefreshPending, SetParticlePanelRefresh);
}

void ApplyParticlePanel() {
  if (plat::HWND hDlg = NewestPanelCopy(g_copies)) ApplyParticlePanel(hDlg);
}

bool IsParticlePanelCopy(plat::HWND hDlg) { return IsPanelCopy(g_copies, hDlg); }
