/*
 * Runs the tool settings dialog. Fill copies the current settings into the controls, and Choose
 * keeps the two language boxes exclusive. OK calls Apply, which builds a new TOOL_SETTINGS from
 * the controls, checks the folder and passes the result to SetToolSettings. The dialog ends only
 * when Apply succeeds; otherwise it stays open with the reason in the message field. Cancel and
 * the close box end it without touching the settings.
 */
#include "editor/settings_panel.h"

#include <filesystem>

#include "editor/tool_settings.h"
#include "platform/os/system.h"
#include "resources/resources.h"

namespace {

constexpr int IDC_JAPANESE = res::IDC_SETTINGS_JAPANESE;
constexpr int IDC_ENGLISH = res::IDC_SETTINGS_ENGLISH;
constexpr int IDC_FOLDER = res::IDC_SETTINGS_FOLDER;
constexpr int IDC_MESSAGE = res::IDC_SETTINGS_MESSAGE;
constexpr int IDC_MARKER = res::IDC_SETTINGS_MARKER;
constexpr int IDC_QUICK_PRESSES = res::IDC_SETTINGS_QUICK_PRESSES;
// The standard IDOK and IDCANCEL values.
constexpr int ID_OK = 1;
constexpr int ID_CANCEL = 2;

void Check(plat::HWND hDlg, int id, bool on) {
  plat::SendMessageA(plat::GetDlgItem(hDlg, id), plat::BM_SETCHECK, on ? plat::BST_CHECKED : plat::BST_UNCHECKED, 0);
}
bool IsChecked(plat::HWND hDlg, int id) {
  // Only BST_CHECKED counts, so an indeterminate box reads as off.
  return plat::SendMessageA(plat::GetDlgItem(hDlg, id), plat::BM_GETCHECK, 0, 0) == plat::BST_CHECKED;
}

void Fill(plat::HWND hDlg) {
  const TOOL_SETTINGS& s = GetToolSettings();
  // Any language other than English checks the Japanese box, so exactly one box starts checked.
  Check(hDlg, IDC_JAPANESE, s.language != plat::Language::English);
  Check(hDlg, IDC_ENGLISH, s.language == plat::Language::English);
  plat::SetDlgItemTextA(hDlg, IDC_FOLDER, s.quickSaveFolder.c_str());
  Check(hDlg, IDC_MARKER, s.emitterMarker);
  Check(hDlg, IDC_QUICK_PRESSES, s.countQuickPresses);
  // Clears a message left from an earlier refused OK.
  plat::SetDlgItemTextA(hDlg, IDC_MESSAGE, "");
}

// The two language boxes act as one choice.
void Choose(plat::HWND hDlg, int id) {
  Check(hDlg, IDC_JAPANESE, id == IDC_JAPANESE);
  Check(hDlg, IDC_ENGLISH, id == IDC_ENGLISH);
}

// Takes the panel's settings; false, with the reason shown, when they cannot be.
bool Apply(plat::HWND hDlg) {
  // The extra byte and zero fill keep the text terminated even at the maximum length.
  char text[plat::EDIT_TEXT_MAX + 1] = {};
  plat::GetDlgItemTextA(hDlg, IDC_FOLDER, text, sizeof text);
  TOOL_SETTINGS s;
  // With the English box unchecked the result is Japanese, whatever the other box shows.
  s.language = IsChecked(hDlg, IDC_ENGLISH) ? plat::Language::English : plat::Language::Japanese;
  s.quickSaveFolder = text;
  s.emitterMarker = IsChecked(hDlg, IDC_MARKER);
  s.countQuickPresses = IsChecked(hDlg, IDC_QUICK_PRESSES);
  while (!s.quickSaveFolder.empty() && s.quickSaveFolder.back() == ' ') s.quickSaveFolder.pop_back();
  // An empty folder is accepted without a check.
  if (!s.quickSaveFolder.empty()) {
    std::error_code ec;
    // The error_code form turns a failed query into "not a directory" instead of an exception.
    if (!std::filesystem::is_directory(s.quickSaveFolder, ec)) {
      plat::SetDlgItemTextA(hDlg, IDC_MESSAGE, "このフォルダはありません");
      return false;
    }
    // The folder is stored as an absolute path.
    s.quickSaveFolder = plat::AbsolutePath(s.quickSaveFolder);
  }
  std::string error;
  // SetToolSettings has already taken the settings for this run when it fails to write; the dialog
  // still stays open to show why.
  if (!SetToolSettings(s, error)) {
    plat::SetDlgItemTextA(hDlg, IDC_MESSAGE, ("設定を保存できませんでした (" + error + ")").c_str());
    return false;
  }
  return true;
}

}  // namespace

plat::INT_PTR SettingsPanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM) {
  switch (uMsg) {
    case plat::WM_INITDIALOG:
      Fill(hDlg);
      return TRUE;
    case plat::WM_COMMAND:
      switch (plat::LOWORD(wParam)) {
        case IDC_JAPANESE:
        case IDC_ENGLISH:
          Choose(hDlg, plat::LOWORD(wParam));
          break;
        case ID_OK:
          // A refused Apply keeps the dialog open.
          if (Apply(hDlg)) plat::EndDialog(hDlg, ID_OK);
          break;
        case ID_CANCEL:
          plat::EndDialog(hDlg, ID_CANCEL);
          break;
        default:
          break;
      }
      return FALSE;
    case plat::WM_CLOSE:
      plat::EndDialog(hDlg, ID_CANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}
