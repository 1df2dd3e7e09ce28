// Dialogs 102 (emitter status), 104 (particle status), 105 (sky dome), 106 and
// 107 (field and wall grids), 108 (screen clear colour) and 109 (tool settings).
#include "resources/resources.h"

namespace res {
namespace {

constexpr std::uint32_t PANEL_STYLE = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr std::uint32_t EDIT_STYLE = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

constexpr DialogControl LABEL(const char* text, int x, int y, int cx, int cy) {
  return {ControlKind::Static, IDC_STATIC, text, x, y, cx, cy, 0};
}
// A label the panel writes at run time.
constexpr DialogControl MESSAGE(int id, int x, int y, int cx, int cy) {
  return {ControlKind::Static, id, "", x, y, cx, cy, 0};
}
constexpr DialogControl EDIT(int id, int x, int y, int cx, int cy) {
  return {ControlKind::Edit, id, "", x, y, cx, cy, EDIT_STYLE};
}
constexpr DialogControl DEFBUTTON(int id, const char* text, int x, int y, int cx, int cy) {
  return {ControlKind::DefPushButton, id, text, x, y, cx, cy, BS_DEFPUSHBUTTON | WS_TABSTOP};
}
constexpr DialogControl BUTTON(int id, const char* text, int x, int y, int cx, int cy) {
  return {ControlKind::PushButton, id, text, x, y, cx, cy, BS_PUSHBUTTON | WS_TABSTOP};
}
constexpr DialogControl CHECK(int id, const char* text, int x, int y, int cx, int cy) {
  return {ControlKind::AutoCheckBox, id, text, x, y, cx, cy, BS_AUTOCHECKBOX | WS_TABSTOP};
}

constexpr DialogControl DIALOG_102[] = {
    LABEL("Glimmerloom", 15, 7, 71, 8),
    LABEL("center", 23, 20, 58, 8),
    EDIT(1001, 84, 17, 40, 14), EDIT(1002, 127, 17, 40, 14), EDIT(1003, 170, 17, 40, 14),
    LABEL("speed", 23, 35, 58, 8),
    EDIT(1004, 84, 32, 40, 14), EDIT(1005, 127, 32, 40, 14), EDIT(1006, 170, 32, 40, 14),
    LABEL("velocity", 23, 50, 58, 8),
    EDIT(1007, 84, 47, 40, 14), EDIT(1008, 127, 47, 40, 14), EDIT(1009, 170, 47, 40, 14),
    LABEL("color", 23, 65, 38, 8),
    EDIT(1010, 63, 62, 40, 14), EDIT(1011, 104, 62, 40, 14), EDIT(1012, 146, 62, 40, 14),
    EDIT(1013, 187, 62, 40, 14),
    LABEL("radius", 23, 78, 57, 8),
    EDIT(1014, 82, 76, 40, 12),
    LABEL("theta", 23, 92, 31, 8),
    EDIT(1015, 56, 90, 40, 12),
    LABEL("theta_offset", 103, 92, 42, 8),
    EDIT(1017, 147, 90, 40, 12),
    LABEL("phy", 23, 106, 31, 8),
    EDIT(1018, 56, 104, 40, 12),
    LABEL("phy_offset", 103, 106, 42, 8),
    EDIT(1019, 147, 104, 40, 12),
    LABEL("life", 23, 118, 58, 8),
    EDIT(1020, 83, 116, 40, 12),
    LABEL("EditEmitterIndex", 37, 135, 63, 8),
    EDIT(1021, 102, 133, 19, 12),
    LABEL("textureIndex", 37, 148, 63, 8),
    EDIT(1022, 102, 146, 19, 12),
    DEFBUTTON(1, "OK", 107, 163, 50, 14),
    BUTTON(2, "キャンセル", 161, 163, 50, 14),
};

constexpr DialogControl DIALOG_104[] = {
    LABEL("Calculation", 19, 19, 41, 8),
    CHECK(1016, "Add", 66, 16, 38, 10),
    CHECK(1013, "Sub", 113, 16, 38, 10),
    LABEL("Gravity", 19, 39, 30, 8),
    EDIT(1023, 59, 33, 40, 14), EDIT(1004, 102, 33, 40, 14), EDIT(1005, 146, 33, 40, 14),
    LABEL("Ambient", 19, 56, 30, 8),
    EDIT(1006, 59, 52, 40, 14), EDIT(1007, 103, 52, 40, 14), EDIT(1008, 146, 52, 40, 14),
    LABEL("Rotation", 19, 79, 41, 8),
    EDIT(1009, 59, 78, 40, 14), EDIT(1010, 102, 78, 40, 14), EDIT(1011, 146, 78, 40, 14),
    CHECK(1014, "AutoRotarion", 37, 96, 66, 10),
    CHECK(1015, "Lighting", 37, 112, 38, 10),
    DEFBUTTON(1, "OK", 88, 111, 50, 14),
    BUTTON(2, "キャンセル", 142, 111, 50, 14),
};

// OK and Cancel share one rectangle: the first in the table is the one on top.
constexpr DialogControl DIALOG_105[] = {
    LABEL("center", 0, 16, 30, 8),
    EDIT(1001, 45, 14, 25, 12), EDIT(1002, 73, 15, 25, 12), EDIT(1003, 100, 15, 25, 12),
    LABEL("radius", 0, 30, 30, 8),
    EDIT(1004, 45, 29, 40, 12),
    LABEL("number", 0, 46, 30, 8),
    EDIT(1005, 45, 44, 40, 12),
    LABEL("texture", 0, 61, 30, 8),
    EDIT(1006, 45, 59, 76, 12),
    DEFBUTTON(1, "OK", 76, 79, 50, 14),
    BUTTON(2, "キャンセル", 76, 79, 50, 14),
};

// The field and the wall share one layout. The last line is a message of two
// lines, empty while the grid is built from what the fields say.
constexpr DialogControl DIALOG_GRID[] = {
    LABEL("corner", 6, 10, 40, 8),
    EDIT(1001, 50, 8, 42, 12), EDIT(1002, 95, 8, 42, 12), EDIT(1003, 140, 8, 42, 12),
    LABEL("rows", 6, 26, 40, 8),
    EDIT(1004, 50, 24, 42, 12),
    LABEL("columns", 6, 42, 40, 8),
    EDIT(1005, 50, 40, 42, 12),
    LABEL("block size", 6, 58, 40, 8),
    EDIT(1006, 50, 56, 42, 12),
    MESSAGE(1010, 6, 74, 176, 20),
};

constexpr DialogControl DIALOG_108[] = {
    LABEL("red", 6, 10, 30, 8),
    EDIT(1001, 40, 8, 42, 12),
    LABEL("green", 6, 26, 30, 8),
    EDIT(1002, 40, 24, 42, 12),
    LABEL("blue", 6, 42, 30, 8),
    EDIT(1003, 40, 40, 42, 12),
    LABEL("alpha", 6, 58, 30, 8),
    EDIT(1004, 40, 56, 42, 12),
    MESSAGE(1010, 6, 74, 150, 20),
};

constexpr DialogControl DIALOG_109[] = {
    LABEL("言語", 7, 10, 50, 8),
    CHECK(IDC_SETTINGS_JAPANESE, "日本語", 60, 9, 50, 10),
    CHECK(IDC_SETTINGS_ENGLISH, "English", 115, 9, 50, 10),
    LABEL("クイック保存のフォルダ (空: 作業フォルダ)", 7, 28, 200, 8),
    EDIT(IDC_SETTINGS_FOLDER, 7, 39, 200, 14),
    MESSAGE(IDC_SETTINGS_MESSAGE, 7, 57, 200, 16),
    DEFBUTTON(1, "OK", 103, 76, 50, 14),
    BUTTON(2, "キャンセル", 157, 76, 50, 14),
};

template <std::size_t N>
constexpr DialogResource DIALOG(int id, const char* caption, int cx, int cy, const DialogControl (&controls)[N]) {
  return {id, caption, cx, cy, "MS Shell Dlg", 8, PANEL_STYLE, controls, N};
}

constexpr DialogResource DIALOGS[] = {
    DIALOG(IDD_EMITTER_STATUS, "Glimmerloom - Emitter Status", 240, 184, DIALOG_102),
    DIALOG(IDD_PARTICLE_STATUS, "Parrticle Status Panel", 199, 132, DIALOG_104),
    DIALOG(IDD_SKY_DOME, "SkyDomeStatus", 126, 93, DIALOG_105),
    DIALOG(IDD_MESH_FIELD, "MeshFieldStatus", 188, 100, DIALOG_GRID),
    DIALOG(IDD_MESH_WALL, "MeshWallStatus", 188, 100, DIALOG_GRID),
    DIALOG(IDD_CLEAR_COLOR, "ScreenClearColor", 162, 100, DIALOG_108),
    DIALOG(IDD_TOOL_SETTINGS, "ツールの設定", 214, 97, DIALOG_109),
};

}  // namespace

const DialogResource* FindDialog(int id) {
  for (const DialogResource& d : DIALOGS)
    if (d.id == id) return &d;
  return nullptr;
}

}  // namespace res
