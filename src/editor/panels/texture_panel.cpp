/*
 * Shows every texture of the particle texture table as a captioned image in one grid per open
 * panel copy, with the edited emitter's texture selected. A selection change in a copy gives that
 * texture to the edited emitter, asks the emitter panel to refresh, and redraws the choice in
 * every copy. Remember stores what the copies show: table pointers, names, edit index and texture
 * index. RefreshTexturePanel compares that record with the live state and redraws only when
 * something differs. g_bFilling marks selection changes made by the panel itself, which
 * TexturePanelProc then ignores.
 */
#include "editor/panels/texture_panel.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/panels/panel_copies.h"
#include "frame/panel_refresh.h"
#include "particle/emitter.h"
#include "particle/particle.h"

namespace {

constexpr int IDC_GRID = 1001;
constexpr int IDC_EMITTER = 1002;

PANEL_COPIES g_copies;
bool g_bFilling = false;  // the panel is choosing its own thumbnail: no notification applies

// What the copies show: the table's textures, the edited emitter and its texture.
struct Shown {
  std::vector<LPDIRECT3DTEXTURE9> textures;
  std::vector<std::string> names;
  int index = -1;
  int texture = -1;
};
Shown g_shown;

// A null name reads as an empty string, so a null entry and an empty name compare equal when the
// table is checked.
std::vector<std::string> TableNames() {
  std::vector<std::string> names;
  for (int i = 0; i < g_nTextureCount; ++i) names.emplace_back(g_apTextureName[i] ? g_apTextureName[i] : "");
  return names;
}

// A texture's caption: its index and file name (built-in textures are named by their paths).
std::string Caption(int i, const std::string& name) {
  // Either separator counts; for index 3 and "data/tex/spark.png" the caption is "3 spark.png",
  // and a name without a separator is kept whole.
  const auto slash = name.find_last_of("/\\");
  return std::to_string(i) + " " + (slash == std::string::npos ? name : name.substr(slash + 1));
}

void ShowTable(plat::HWND hDlg) {
  std::vector<plat::ControlImage> images;
  for (int i = 0; i < g_nTextureCount; ++i) {
    plat::ControlImage image;
    // A null texture still gets a grid cell with its caption, but its image fields stay at their
    // defaults.
    if (LPDIRECT3DTEXTURE9 t = g_apTexture[i]) {
      image.pixels = t->Pixels();
      image.width = static_cast<int>(t->Width());
      image.height = static_cast<int>(t->Height());
      image.opaque = t->Format() == D3DFMT_X8R8G8B8;
    }
    image.caption = Caption(i, g_apTextureName[i] ? g_apTextureName[i] : "");
    images.push_back(image);
  }
  plat::SetControlImages(plat::GetDlgItem(hDlg, IDC_GRID), images);
}

void ShowChoice(plat::HWND hDlg) {
  // The previous value is restored rather than cleared, so a call made while the flag is already
  // set leaves it set.
  const bool bFilling = g_bFilling;
  g_bFilling = true;
  const int index = GetEditEmitterIndex();
  const int texture = GetEmitter()[index].textureIndex;
  char text[64];
  std::snprintf(text, sizeof text, "EMITTER %d のテクスチャ", index);
  plat::SetDlgItemTextA(hDlg, IDC_EMITTER, text);
  // The texture index is used as the row: ShowTable adds one cell per table index, in order.
  plat::SendMessageA(plat::GetDlgItem(hDlg, IDC_GRID), plat::LB_SETCURSEL, static_cast<plat::WPARAM>(texture), 0);
  g_bFilling = bFilling;
}

void Remember() {
  // Pointers are stored, so a different texture object placed in the same slot counts as a table
  // change.
  g_shown.textures.assign(g_apTexture, g_apTexture + g_nTextureCount);
  g_shown.names = TableNames();
  g_shown.index = GetEditEmitterIndex();
  g_shown.texture = GetEmitter()[g_shown.index].textureIndex;
}

// A thumbnail chosen: its texture is the edited emitter's from now on.
void Choose(plat::HWND hDlg) {
  const int row = static_cast<int>(plat::SendMessageA(plat::GetDlgItem(hDlg, IDC_GRID), plat::LB_GETCURSEL, 0, 0));
  // A negative row (nothing selected) or a row past the table is ignored.
  if (row < 0 || row >= g_nTextureCount) return;
  EMITTER& e = GetEmitter()[GetEditEmitterIndex()];
  // The emitter panel is asked to refresh only when the index really changes; choosing the same
  // texture still redraws every copy.
  if (e.textureIndex != row) {
    e.textureIndex = row;
    SetEmitterPanelRefresh(true);
  }
  for (plat::HWND hCopy : OpenPanelCopies(g_copies)) ShowChoice(hCopy);
  // Recording what is now shown keeps the next RefreshTexturePanel from redrawing for this change.
  Remember();
}

}  // namespace

plat::INT_PTR TexturePanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM) {
  switch (uMsg) {
    case plat::WM_INITDIALOG:
      AddPanelCopy(g_copies, hDlg);
      ShowTable(hDlg);
      ShowChoice(hDlg);
      Remember();
      return TRUE;
    case plat::WM_COMMAND:
      if (!g_bFilling && plat::LOWORD(wParam) == IDC_GRID && plat::HIWORD(wParam) == plat::LBN_SELCHANGE &&
          IsTexturePanelCopy(hDlg))
        Choose(hDlg);
      return FALSE;
    case plat::WM_CLOSE:
      ClosePanelCopy(g_copies, hDlg);
      return TRUE;
    default:
      return FALSE;
  }
}

bool IsTexturePanelCopy(plat::HWND hDlg) { return IsPanelCopy(g_copies, hDlg); }

void RefreshTexturePanel() {
  if (OpenPanelCopies(g_copies).empty()) return;
  const int index = GetEditEmitterIndex();
  // The size test comes first, so std::equal never reads past g_nTextureCount entries of
  // g_apTexture.
  const bool table = g_shown.textures.size() != static_cast<std::size_t>(g_nTextureCount) ||
                     !std::equal(g_shown.textures.begin(), g_shown.textures.end(), g_apTexture) ||
                     g_shown.names != TableNames();
  const bool choice = index != g_shown.index || GetEmitter()[index].textureIndex != g_shown.texture;
  if (!table && !choice) return;
  for (plat::HWND hDlg : OpenPanelCopies(g_copies)) {
    // The grid is rebuilt only when the table changed, but the selection is set again whenever
    // anything changed.
    if (table) ShowTable(hDlg);
    ShowChoice(hDlg);
  }
  Remember();
}
