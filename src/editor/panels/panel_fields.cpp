/*
 * Converts between panel field text and numbers and drives check boxes. Readers copy a field
 * through ReadPanelText and parse it: floats with atof, doubles with strtod, ints with strtoll
 * clamped to the int range, and text with no leading number gives 0. The Show functions skip the
 * field named by keep, so the one being typed in keeps its text while the others are rewritten.
 */
#include "editor/panels/panel_fields.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/panels/panel_copies.h"

// Null text is read as empty, giving 0.0f.
float PanelTextToFloat(const char* text) { return static_cast<float>(std::atof(text ? text : "")); }

int PanelTextToInt(const char* text) {
  // Like atoi, but a number beyond the int range saturates instead of being undefined.
  const long long v = std::strtoll(text ? text : "", nullptr, 10);
  // For example, "3000000000" parses above INT_MAX (2147483647), so INT_MAX comes back instead of
  // a wrapped value.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

void SetDlgItemFloat(plat::HWND hDlg, int nIDDlgItem, float fValue) {
  char text[PANEL_TEXT_SIZE];
  // Six decimals: 1.5f shows as "1.500000".
  std::snprintf(text, sizeof text, "%f", static_cast<double>(fValue));
  plat::SetDlgItemTextA(hDlg, nIDDlgItem, text);
}

float ReadPanelFloat(plat::HWND hDlg, int id) {
  char text[PANEL_TEXT_SIZE];
  ReadPanelText(hDlg, id, text);
  return PanelTextToFloat(text);
}

double ReadPanelDouble(plat::HWND hDlg, int id) {
  char text[PANEL_TEXT_SIZE];
  ReadPanelText(hDlg, id, text);
  // Unlike PanelTextToNumber, letters after the digits are ignored and empty text gives 0.0.
  return std::strtod(text, nullptr);
}

int ReadPanelInt(plat::HWND hDlg, int id) {
  char text[PANEL_TEXT_SIZE];
  ReadPanelText(hDlg, id, text);
  return PanelTextToInt(text);
}

void ShowPanelFloat(plat::HWND hDlg, int keep, int id, float v) {
  if (id != keep) SetDlgItemFloat(hDlg, id, v);
}

void ShowPanelDouble(plat::HWND hDlg, int keep, int id, double v) {
  char text[PANEL_TEXT_SIZE];
  std::snprintf(text, sizeof text, "%f", v);
  if (id != keep) plat::SetDlgItemTextA(hDlg, id, text);
}

void ShowPanelInt(plat::HWND hDlg, int keep, int id, int v) {
  if (id != keep) plat::SetDlgItemTextA(hDlg, id, std::to_string(v).c_str());
}

bool IsPanelChecked(plat::HWND hDlg, int id) {
  // Only BST_CHECKED counts as on; any other state reads as off.
  return plat::SendMessageA(plat::GetDlgItem(hDlg, id), plat::BM_GETCHECK, 0, 0) == plat::BST_CHECKED;
}

void ShowPanelCheck(plat::HWND hDlg, int id, bool bOn) {
  const plat::LRESULT state = bOn ? plat::BST_CHECKED : plat::BST_UNCHECKED;
  plat::SendMessageA(plat::GetDlgItem(hDlg, id), plat::BM_SETCHECK, static_cast<plat::WPARAM>(state), 0);
}
