/*
 * Shows the three global vectors (gravity, ambient, rotation) as nine text fields and maps four
 * check boxes onto the particle switches. At WM_INITDIALOG the one window is stored in g_hPanel
 * and FillParticlePanel is registered as the panel's filler. Every later command from a control
 * with a non-zero id makes ApplyParticlePanel parse all nine fields back into the globals, unless
 * a refresh is pending.
 */
#include "editor/particle_panel.h"

#include "editor/emitter_panel.h"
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

// Set at WM_INITDIALOG; every helper reads and writes through this handle rather than through a
// passed one.
plat::HWND g_hPanel = nullptr;

void ShowVector(const int (&ids)[3], const D3DXVECTOR3& v) {
  SetDlgItemFloat(g_hPanel, ids[0], v.x);
  SetDlgItemFloat(g_hPanel, ids[1], v.y);
  SetDlgItemFloat(g_hPanel, ids[2], v.z);
}

float ReadFloat(int id) {
  // Zero-filled and bounded by TEXT_SIZE, so longer text is cut to 255 characters and stays
  // terminated.
  char text[TEXT_SIZE] = {};
  plat::GetDlgItemTextA(g_hPanel, id, text, TEXT_SIZE);
  return PanelTextToFloat(text);
}

void ReadVector(const int (&ids)[3], D3DXVECTOR3& v) {
  v.x = ReadFloat(ids[0]);
  v.y = ReadFloat(ids[1]);
  v.z = ReadFloat(ids[2]);
}

bool IsChecked(int id) {
  // Any non-zero state counts as on.
  return plat::SendMessageA(plat::GetDlgItem(g_hPanel, id), plat::BM_GETCHECK, 0, 0) != 0;
}

// Declared ahead because ParticlePanelProc registers it before its definition.
void FillParticlePanel();

}  // namespace

plat::INT_PTR ParticlePanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM) {
  switch (uMsg) {
    case plat::WM_INITDIALOG:
      g_hPanel = hDlg;
      SetParticlePanelFiller(FillParticlePanel);
      return TRUE;
    case plat::WM_COMMAND: {
      // The boxes toggle themselves; a click sets the switch to the box's new state.
      const int id = plat::LOWORD(wParam);
      if (id == IDC_ADD) SetParticleAdd(IsChecked(IDC_ADD));
      else if (id == IDC_SUB) SetParticleSub(IsChecked(IDC_SUB));
      else if (id == IDC_AUTO_ROTATION) SetParticleAutoRotation(IsChecked(IDC_AUTO_ROTATION));
      else if (id == IDC_LIGHTING) SetParticleLighting(IsChecked(IDC_LIGHTING));
      // While a refresh is pending the fields are left unread, because they are due to be refilled
      // from the globals.
      if (!IsParticlePanelRefreshPending() && id != 0) ApplyParticlePanel();
      return FALSE;
    }
    case plat::WM_CLOSE:
      plat::EndDialog(hDlg, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

namespace {
// Shows the global vectors in the panel (called through the refresh request).
void FillParticlePanel() {
  ShowVector(GRAVITY_IDS, g_vecGravity);
  ShowVector(AMBIENT_IDS, g_vecAmbient);
  ShowVector(ROTATION_IDS, g_vecRotation);
}
}  // namespace

// All nine fields are read each time, whichever control sent the command.
void ApplyParticlePanel() {
  ReadVector(GRAVITY_IDS, g_vecGravity);
  ReadVector(AMBIENT_IDS, g_vecAmbient);
  ReadVector(ROTATION_IDS, g_vecRotation);
}

plat::HWND GetParticlePanelWindow() { return g_hPanel; }
