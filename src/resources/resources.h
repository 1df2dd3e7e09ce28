// The menu and dialog resources of the editor as data: ids, texts, kinds,
// rectangles in dialog units and styles. The platform layer builds the menu
// bar and the panels from these tables; no text of them lives in code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace res {

// ---------------------------------------------------------------------------
// Menus

enum class MenuEntryKind { Popup, Item, Separator };

// One line of a menu resource. Items and separators belong to the popup
// before them. "&" in a text marks the next letter as the mnemonic.
struct MenuEntry {
  MenuEntryKind kind;
  int id;            // item id; 0 for popups and separators
  const char* text;  // empty for separators
};

struct MenuResource {
  int id;
  const MenuEntry* entries;
  std::size_t count;
};

constexpr int IDR_MENU_MAIN = 101;

// The menu of the given id, or null.
const MenuResource* FindMenu(int id);

// ---------------------------------------------------------------------------
// Dialogs

// Window and control styles, with the values of the desktop platform.
constexpr std::uint32_t WS_POPUP = 0x80000000u;
constexpr std::uint32_t WS_VISIBLE = 0x10000000u;
constexpr std::uint32_t WS_CAPTION = 0x00C00000u;
constexpr std::uint32_t WS_BORDER = 0x00800000u;
constexpr std::uint32_t WS_SYSMENU = 0x00080000u;
constexpr std::uint32_t WS_TABSTOP = 0x00010000u;
constexpr std::uint32_t DS_MODALFRAME = 0x80u;
constexpr std::uint32_t DS_SETFONT = 0x40u;
constexpr std::uint32_t ES_AUTOHSCROLL = 0x80u;
constexpr std::uint32_t BS_PUSHBUTTON = 0x0u;
constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x1u;
constexpr std::uint32_t BS_AUTOCHECKBOX = 0x3u;
constexpr std::uint32_t CBS_DROPDOWNLIST = 0x3u;
constexpr std::uint32_t LBS_NOTIFY = 0x1u;
constexpr std::uint32_t WS_VSCROLL = 0x00200000u;

// ComboBox: a drop-down list (its choices are added at run time); ListBox: a
// list of rows with one selected. The rest show what the program gives them:
// KeyBar a colour gradient with a marker per key, CurvePlot a curve with a
// point per key (both with the keys as rows, one selected), ColorSwatch a
// colour that opens a colour editor, Picture an image with a caption,
// PictureGrid scrolling thumbnails with captions (one a row, one selected),
// and PictureList rows of LIST_ROW_UNITS each, a small thumbnail and a
// caption whose tab-separated parts are its columns (one selected).
enum class ControlKind {
  Static, Edit, PushButton, DefPushButton, AutoCheckBox, ComboBox, ListBox,
  KeyBar, CurvePlot, ColorSwatch, Picture, PictureGrid, PictureList, ProgressBar
};
// A picture list's rows are this many dialog units tall, so controls placed
// beside it line up with its rows.
constexpr int LIST_ROW_UNITS = 11;

constexpr int IDC_STATIC = -1;

struct DialogControl {
  ControlKind kind;
  int id;            // IDC_STATIC for labels
  const char* text;  // caption of a label, button or check box; empty for edits
  int x, y, cx, cy;  // dialog units
  std::uint32_t style;
  const char* tip = nullptr;  // shown while the pointer rests on the control; null for none
};

struct DialogResource {
  int id;
  const char* caption;
  int cx, cy;  // client size in dialog units
  const char* fontName;
  int fontPoints;
  std::uint32_t style;
  const DialogControl* controls;
  std::size_t count;
};

constexpr int IDD_EMITTER_STATUS = 102;
constexpr int IDD_PARTICLE_STATUS = 104;
constexpr int IDD_SKY_DOME = 105;
constexpr int IDD_MESH_FIELD = 106;
constexpr int IDD_MESH_WALL = 107;
constexpr int IDD_CLEAR_COLOR = 108;
// The tool settings and its controls.
constexpr int IDD_TOOL_SETTINGS = 109;
constexpr int IDC_SETTINGS_JAPANESE = 1001;
constexpr int IDC_SETTINGS_ENGLISH = 1002;
constexpr int IDC_SETTINGS_FOLDER = 1003;
constexpr int IDC_SETTINGS_MESSAGE = 1004;
constexpr int IDC_SETTINGS_MARKER = 1005;
constexpr int IDC_SETTINGS_QUICK_PRESSES = 1006;
// The extras of the edited emitter.
constexpr int IDD_EMITTER_EXTRAS = 110;
// The texture table as thumbnails, to choose the edited emitter's texture.
constexpr int IDD_TEXTURES = 111;
// The emitters in use as a list: names, hide and solo, add, delete, duplicate, move.
constexpr int IDD_EMITTER_LIST = 112;
// An export of the effect as the camera sees it, from inside the editor.
constexpr int IDD_EXPORT = 113;

// The dialog of the given id, or null.
const DialogResource* FindDialog(int id);

// ---------------------------------------------------------------------------
// English

// The English of one of the editor's Japanese texts (menus, panels, the boxes
// the modules show). "%s" stands for a part given at run time: a file name, a
// reason. Menu texts keep "&" before their mnemonic letter.
struct Gloss {
  const char* japanese;
  const char* english;
};
// Every gloss; `count` receives how many.
const Gloss* EnglishGlosses(std::size_t& count);

}  // namespace res
