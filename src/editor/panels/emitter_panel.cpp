#include "editor/panels/emitter_panel.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "editor/panels/panel_copies.h"
#include "editor/panels/panel_fields.h"
#include "particle/emitter.h"
#include "particle/particle.h"

namespace {

constexpr int IDC_CENTER_X = 1001;  // 1001 .. 1014: the record's 14 floats in order
constexpr int IDC_RADIUS = 1014;
constexpr int IDC_THETA = 1015;
constexpr int IDC_THETA_OFFSET = 1017;
constexpr int IDC_PHY = 1018;
constexpr int IDC_PHY_OFFSET = 1019;
constexpr int IDC_LIFE = 1020;
constexpr int IDC_EDIT_INDEX = 1021;
constexpr int IDC_TEXTURE_INDEX = 1022;
constexpr int TEXT_SIZE = PANEL_TEXT_SIZE;

PANEL_COPIES g_copies;             // every open copy: the refresh fills them all
EMITTER* g_pEmitter = nullptr;     // the emitter array
int g_nEditIndex = 0;              // copy of the edit index

// The record's floats in record order: center, speed, velocity, color, radius.
float* FloatField(EMITTER& e, int n) {
  float* const fields[] = {&e.center.x,   &e.center.y,   &e.center.z,   &e.speed.x, &e.speed.y,
                           &e.speed.z,    &e.velocity.x, &e.velocity.y, &e.velocity.z, &e.color.r,
                           &e.color.g,    &e.color.b,    &e.color.a,    &e.radius};
  return fields[n];
}

void FillEmitterPanel();

}  // namespace

plat::INT_PTR EmitterPanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM) {
  switch (uMsg) {
    case plat::WM_INITDIALOG:
      AddPanelCopy(g_copies, hDlg);
      g_pEmitter = GetEmitter();
      g_nEditIndex = GetEditEmitterIndex();
      SetEmitterPanelFiller(FillEmitterPanel);
      return TRUE;
    case plat::WM_COMMAND:
      // Every change of a field and every button applies the whole panel; OK and Cancel do not close it.
      if (!IsEmitterPanelRefreshPending() && plat::LOWORD(wParam) != 0) ApplyEmitterPanel(hDlg);
      return FALSE;
    case plat::WM_CLOSE:
      ClosePanelCopy(g_copies, hDlg);
      return TRUE;
    default:
      return FALSE;
  }
}

namespace {

// Shows the edited emitter in one copy. `keepIndex`: the index field keeps
// what is being typed there when it names the edit index.
void FillEmitterCopy(plat::HWND hDlg, bool keepIndex) {
  EMITTER& e = g_pEmitter[g_nEditIndex];
  for (int n = 0; n < 14; ++n) SetDlgItemFloat(hDlg, IDC_CENTER_X + n, *FloatField(e, n));
  SetDlgItemFloat(hDlg, IDC_THETA, static_cast<float>(e.theta));
  SetDlgItemFloat(hDlg, IDC_THETA_OFFSET, static_cast<float>(e.theta_offset));
  SetDlgItemFloat(hDlg, IDC_PHY, static_cast<float>(e.phy));
  SetDlgItemFloat(hDlg, IDC_PHY_OFFSET, static_cast<float>(e.phy_offset));
  SetDlgItemFloat(hDlg, IDC_LIFE, static_cast<float>(e.life));
  if (!keepIndex || ReadPanelInt(hDlg, IDC_EDIT_INDEX) != g_nEditIndex)
    SetDlgItemFloat(hDlg, IDC_EDIT_INDEX, static_cast<float>(g_nEditIndex));
  SetDlgItemFloat(hDlg, IDC_TEXTURE_INDEX, static_cast<float>(e.textureIndex));
}

// Shows the edited emitter in every open copy (called through the refresh request).
void FillEmitterPanel() {
  g_pEmitter = GetEmitter();
  g_nEditIndex = GetEditEmitterIndex();
  for (plat::HWND hDlg : OpenPanelCopies(g_copies)) FillEmitterCopy(hDlg, false);
}

}  // namespace

void ApplyEmitterPanel(plat::HWND hDlg) {
  if (!g_pEmitter) g_pEmitter = GetEmitter();
  // The record is chosen first: every field of the copy goes into the emitter
  // that was being edited, even when the index field names another.
  const int nEdited = GetEditEmitterIndex();
  g_nEditIndex = nEdited;
  EMITTER& e = g_pEmitter[g_nEditIndex];
  for (int n = 0; n < 14; ++n) *FloatField(e, n) = ReadPanelFloat(hDlg, IDC_CENTER_X + n);
  e.theta = ReadPanelInt(hDlg, IDC_THETA);
  if (e.theta == 0) e.theta = 1;
  e.theta_offset = ReadPanelInt(hDlg, IDC_THETA_OFFSET);
  e.phy = ReadPanelInt(hDlg, IDC_PHY);
  if (e.phy == 0) e.phy = 1;
  e.phy_offset = ReadPanelInt(hDlg, IDC_PHY_OFFSET);
  e.life = ReadPanelInt(hDlg, IDC_LIFE);
  SetEditEmitterIndex(ReadPanelInt(hDlg, IDC_EDIT_INDEX));
  int nTexture = ReadPanelInt(hDlg, IDC_TEXTURE_INDEX);
  if (nTexture > g_nTextureCount - 1) nTexture = g_nTextureCount - 1;
  // Also when no texture could be loaded: an index is never negative.
  if (nTexture < 0) nTexture = 0;
  e.textureIndex = nTexture;

  // The other copies follow at once. A new index: every copy, this one too,
  // shows the newly selected emitter before anything else is written, so the
  // next change cannot copy this emitter over it.
  g_nEditIndex = GetEditEmitterIndex();
  const bool bNewIndex = g_nEditIndex != nEdited;
  FillOtherPanelCopies(
      g_copies, bNewIndex ? nullptr : hDlg, [hDlg](plat::HWND hCopy) { FillEmitterCopy(hCopy, hCopy == hDlg); },
      IsEmitterPanelRefreshPending, SetEmitterPanelRefresh);
}

void ApplyEmitterPanel() {
  if (plat::HWND hDlg = NewestPanelCopy(g_copies)) ApplyEmitterPanel(hDlg);
}

bool IsEmitterPanelCopy(plat::HWND hDlg) { return IsPanelCopy(g_copies, hDlg); }
