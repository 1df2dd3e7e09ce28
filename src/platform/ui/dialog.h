// Modeless dialogs built from the dialog resources: the calls the editor's
// panels make (create, set and get a control's text, ask a check box, end),
// and what automation and state dumps need to reach them.
//
// A panel is a window of its own over the scene, drawn by the interface with
// each control at its dialog-unit rectangle. Every change of an edit's text,
// whether typed or set by the program, and every button or check-box click
// reaches the dialog procedure as WM_COMMAND with the control id in the low
// word. Changes made by the program and by automation are sent at once;
// changes the user makes in the interface are posted and arrive through the
// message loop between steps.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/os.h"
#include "platform/ui/control_data.h"

namespace plat {

using HINSTANCE = void*;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using WORD = std::uint16_t;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr LRESULT BST_UNCHECKED = 0;
constexpr LRESULT BST_CHECKED = 1;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD BN_CLICKED = 0;
// Drop-down lists and lists: the choices are added by the program, which
// sets the selection without a notification; a choice the user or a script
// makes notifies CBN_SELCHANGE / LBN_SELCHANGE.
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETCOUNT = 0x018B;
// Progress bars: a range (wParam low, lParam high; 0..100 at first) and a
// position in it, set by the program and never by the user.
constexpr UINT PBM_SETPOS = 0x0402;
constexpr UINT PBM_GETPOS = 0x0408;
constexpr UINT PBM_SETRANGE32 = 0x0406;
constexpr LRESULT CB_ERR = -1;
constexpr LRESULT LB_ERR = -1;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD LBN_SELCHANGE = 1;
constexpr int GWL_HINSTANCE = -6;

// Edits hold at most this many characters.
constexpr int EDIT_TEXT_MAX = 255;

constexpr WORD LOWORD(WPARAM w) { return static_cast<WORD>(w & 0xFFFF); }
constexpr WORD HIWORD(WPARAM w) { return static_cast<WORD>((w >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16); }

// The instance of the process (the one value GWL_HINSTANCE reads).
HINSTANCE GetModuleInstance();
LONG_PTR GetWindowLongA(HWND hwnd, int index);

// A new modeless copy of dialog `templateId`, hidden until ShowWindow.
// WM_INITDIALOG (with `initParam` as lParam) reaches `proc` before this
// returns. Null when there is no such dialog resource.
HWND CreateDialogParamA(HINSTANCE instance, int templateId, HWND owner, DLGPROC proc, LPARAM initParam);
// Ends a modeless dialog: it is hidden and takes no more input, but it stays,
// and its controls can still be set and read.
BOOL EndDialog(HWND dialog, INT_PTR result);
// True for a panel that is open (created and not ended).
BOOL IsWindow(HWND hwnd);
HWND GetDlgItem(HWND dialog, int controlId);
// Sets an edit's (or a label's) text, cut to EDIT_TEXT_MAX characters; an
// edit then notifies its dialog. A label (one with an id of its own) or a
// button shows the text in the interface's language of the moment, as its
// template text does (a later choice of language included); a label tall
// enough for two lines wraps.
BOOL SetDlgItemTextA(HWND dialog, int controlId, const char* text);
// The text as the control shows it. Copies at most maxCount - 1 characters
// and a terminator; returns the count copied.
UINT GetDlgItemTextA(HWND dialog, int controlId, char* buffer, int maxCount);
// BM_GETCHECK and BM_SETCHECK on check boxes, BM_CLICK on buttons and check
// boxes; the CB_ messages on drop-down lists and the LB_ ones on lists
// (ADDSTRING takes the text as lParam and returns the new row's index; a
// SETCURSEL outside the rows selects nothing; GETCURSEL gives CB_ERR or
// LB_ERR when nothing is selected); the PBM_ ones on progress bars.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// --- controls that show the program's data -------------------------------
//
// Gradient bars and curve plots show keys along 0..1 with one selected;
// thumbnail grids show images with one selected. Their keys and thumbnails
// are their rows: LB_GETCOUNT, LB_GETCURSEL and LB_SETCURSEL work on them as
// on a list, a script's `select` chooses one and the dump shows which. A
// click on a key or thumbnail selects it (LBN_SELCHANGE); dragging a key
// notifies KN_MOVE, a click on empty space KN_ADD, each with the point in
// GetControlPoint. A colour swatch opens a colour editor; each change it
// makes notifies CN_CHANGE with the colour in GetControlColor. These
// notifications are posted, as the user's changes in the interface are.
constexpr WORD KN_MOVE = 0x0401;
constexpr WORD KN_ADD = 0x0402;
constexpr WORD CN_CHANGE = 0x0403;

// Shows the strip; its keys become the rows, the selection kept while in range.
void SetKeyStrip(HWND control, const KeyStrip& strip);
// Where the pointer last dragged a key to (KN_MOVE) or asked for a new one
// (KN_ADD): t across the control, and for a plot the value at the pointer.
bool GetControlPoint(HWND control, float& t, float& value);

void SetControlColor(HWND control, const ControlColor& color);
ControlColor GetControlColor(HWND control);

// Shows or hides one control of a panel. A hidden control is not drawn and
// takes no input, from the user or a script; the program still sets and reads it.
void ShowControl(HWND control, bool show);

// Replaces what a picture (its first image) or a grid or list (one a row) shows.
void SetControlImages(HWND control, const std::vector<ControlImage>& images);
// Changes only the part shown and the caption of image `index`, for a
// picture that steps through the frames of one image.
void SetControlImageView(HWND control, int index, const float uv[4], const std::string& caption);

// --- automation and state dumps ------------------------------------------

// The copy of a dialog a script names: copy 0 is the newest open copy,
// otherwise the n-th copy created (counting from 1), which must be open.
HWND FindDialogCopy(int templateId, int copy, std::string& error);
// Selects the control's whole text and types `text` one character at a time,
// one notification each; empty text empties the field with one notification.
bool TypeIntoControl(HWND dialog, int controlId, const std::string& text, std::string& error);
// A click on a button or check box (a check box toggles first).
bool ClickControl(HWND dialog, int controlId, std::string& error);
// Chooses row `index` of a drop-down list or a list, as a click on it would
// (one notification, even when it was selected already).
bool SelectControlItem(HWND dialog, int controlId, int index, std::string& error);
// The panel's close box: asks the panel to close; its procedure decides.
void PressCloseBox(HWND dialog);

struct DialogSnapshot {
  HWND hwnd = nullptr;
  int dialog = 0;  // template id
  int copy = 0;    // 1, 2, ... per template id, in creation order
  bool open = false;
  // Every edit and every label with an id of its own, in template order.
  std::vector<std::pair<int, std::string>> texts;
  std::vector<std::pair<int, bool>> checks;         // every check box
  // Every drop-down list and list: its selected row (-1: none) and its rows as shown.
  std::vector<std::pair<int, int>> selections;
  std::vector<std::pair<int, std::vector<std::string>>> items;
  // Where the panel was last drawn, in window pixels: its client area and
  // the size of a dialog unit (all 0 before it is first drawn).
  float clientX = 0, clientY = 0, clientWidth = 0, clientHeight = 0;
  float unitX = 0, unitY = 0;
};

// Every panel created, in creation order.
std::vector<DialogSnapshot> ListDialogs();

// Forgets every panel (for tests): they are ended and no longer listed; handles
// kept by callers still point at them.
void DestroyAllDialogs();

// The panel text field being edited (it has the keyboard), or the bar, plot
// or colour editor being dragged, as of the last
// frame drawn; a null dialog when there is none.
struct ActiveField {
  HWND dialog = nullptr;
  int controlId = 0;
  bool operator==(const ActiveField&) const = default;
};
ActiveField ActiveTextField();
// A recording's replay names the field being edited, whatever the interface
// shows (a null dialog: none); null returns to the interface's own.
void SetRecordedActiveField(const ActiveField* field);

// "Dear ImGui 1.86": the interface library the menus, panels and boxes are drawn with.
std::string InterfaceLibraryVersion();

// --- the interface's own --------------------------------------------------

// Adds the panels' font to the atlas (after the interface font) and sets the
// interface's panel behaviour. Call once, before the first frame.
void InitDialogInterface();
// Every shown panel. Also tells the interface to hold the keyboard while a
// panel has the focus.
void DrawDialogs();
// ShowWindow on a panel: SW_HIDE hides it, anything else shows it (and gives
// it the focus once the main window is on screen).
void ShowDialog(HWND dialog, bool show);

}  // namespace plat
