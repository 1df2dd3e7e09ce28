// Reading and showing a panel's fields: numbers as the panels read them
// (floats and whole numbers the emitter panel's way, times and rates as
// doubles), check boxes, and values shown in every field but the one being
// typed in (`keep`), which keeps its text.
#pragma once

#include "platform/ui/dialog.h"

// A number as the panels show it: "%f", six decimals.
void SetDlgItemFloat(plat::HWND hDlg, int nIDDlgItem, float fValue);

// Text to number as the panels read it: leading blanks, an optional sign and
// digits; text that starts with no number gives 0.
float PanelTextToFloat(const char* text);
int PanelTextToInt(const char* text);

float ReadPanelFloat(plat::HWND hDlg, int id);
double ReadPanelDouble(plat::HWND hDlg, int id);
int ReadPanelInt(plat::HWND hDlg, int id);

void ShowPanelFloat(plat::HWND hDlg, int keep, int id, float v);
void ShowPanelDouble(plat::HWND hDlg, int keep, int id, double v);
void ShowPanelInt(plat::HWND hDlg, int keep, int id, int v);

bool IsPanelChecked(plat::HWND hDlg, int id);
void ShowPanelCheck(plat::HWND hDlg, int id, bool bOn);
