#include "editor/panels/clear_color_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "editor/panels/grid_panel.h"
#include "editor/panels/panel_copies.h"
#include "editor/panels/panel_fields.h"
#include "frame/renderer.h"

namespace {

constexpr int IDC_RED = 1001;
constexpr int IDC_GREEN = 1002;
constexpr int IDC_BLUE = 1003;
constexpr int IDC_ALPHA = 1004;
constexpr int IDC_MESSAGE = 1010;
constexpr int TEXT_SIZE = 256;

// The message line; "%s" is a component's name (as its label reads) or a number.
constexpr const char* NOT_A_NUMBER = "この色にはできません (%s が数ではありません)";
constexpr const char* NOT_FINITE = "この色にはできません (%s が有限の数ではありません)";
constexpr const char* CLAMPED = "%s は 0 から 1 までなので %s にしました";

struct Component {
  int id;
  const char* name;
  float D3DXCOLOR::*value;
};
constexpr Component COMPONENTS[] = {{IDC_RED, "red", &D3DXCOLOR::r},
                                    {IDC_GREEN, "green", &D3DXCOLOR::g},
                                    {IDC_BLUE, "blue", &D3DXCOLOR::b},
                                    {IDC_ALPHA, "alpha", &D3DXCOLOR::a}};

PANEL_COPIES g_copies;  // every open copy: the refresh fills them all

void FillClearColorCopy(plat::HWND hDlg) {
  const D3DXCOLOR color = GetClearColor();
  for (const Component& c : COMPONENTS) SetDlgItemFloat(hDlg, c.id, color.*c.value);
  plat::SetDlgItemTextA(hDlg, IDC_MESSAGE, "");
}

// Shows the clear colour in every open copy (called through the refresh request).
void FillClearColorPanel() {
  for (plat::HWND hDlg : OpenPanelCopies(g_copies)) FillClearColorCopy(hDlg);
}

// The copy's colour, each component taken into 0..1 (drawing clears with it
// so, and an effect file keeps no other); false, with the reason in
// `message`, when a field holds no finite number. `message` also names the
// first component that was moved into range.
bool ReadClearColor(plat::HWND hDlg, D3DXCOLOR& color, std::string& message) {
  message.clear();
  for (const Component& c : COMPONENTS) {
    char text[TEXT_SIZE] = {};
    plat::GetDlgItemTextA(hDlg, c.id, text, TEXT_SIZE);
    double value = 0.0;
    if (!PanelTextToNumber(text, value)) {
      message = PanelMessage(NOT_A_NUMBER, {c.name});
      return false;
    }
    if (!std::isfinite(value)) {
      message = PanelMessage(NOT_FINITE, {c.name});
      return false;
    }
    const double kept = std::clamp(value, 0.0, 1.0);
    if (kept != value && message.empty()) message = PanelMessage(CLAMPED, {c.name, kept == 0.0 ? "0" : "1"});
    color.*c.value = static_cast<float>(kept + 0.0);  // "-0" is kept as 0
  }
  return true;
}

}  // namespace

plat::INT_PTR ClearColorPanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM) {
  switch (uMsg) {
    case plat::WM_INITDIALOG:
      AddPanelCopy(g_copies, hDlg);
      SetClearColorPanelFiller(FillClearColorPanel);
      return TRUE;
    case plat::WM_COMMAND:
      if (!IsClearColorPanelRefreshPending() && plat::LOWORD(wParam) != 0) {
        D3DXCOLOR color;
        std::string message;
        if (ReadClearColor(hDlg, color, message)) SetClearColor(color);
        plat::SetDlgItemTextA(hDlg, IDC_MESSAGE, message.c_str());
        // The other copies follow at once.
        FillOtherPanelCopies(g_copies, hDlg, FillClearColorCopy, IsClearColorPanelRefreshPending,
                             SetClearColorPanelRefresh);
      }
      return FALSE;
    case plat::WM_CLOSE:
      ClosePanelCopy(g_copies, hDlg);
      return TRUE;
    default:
      return FALSE;
  }
}

bool IsClearColorPanelCopy(plat::HWND hDlg) { return IsPanelCopy(g_copies, hDlg); }
