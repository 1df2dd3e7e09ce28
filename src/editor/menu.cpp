/*
 * Turns the main window's menu commands into editor actions. InitMenu greys every item of the main
 * menu resource whose id is not in ITEMS_WITH_ACTIONS, and binds the Ctrl chords to the edit ids.
 * OnMenuCommand dispatches each chosen id to file, edit, render-state, blend, camera or panel
 * calls. Panels open through OpenPanel, which also raises the panel's refresh flag when it is
 * given a setter. The export item needs SetExportPanelProc to have been called first; before that
 * it does nothing.
 */
#include "editor/menu.h"

#include "build_id.h"
#include "editor/effect_document.h"
#include "editor/emitter_clipboard.h"
#include "editor/emitter_file.h"
#include "editor/panels/clear_color_panel.h"
#include "editor/panels/dome_panel.h"
#include "editor/panels/emitter_panel.h"
#include "editor/panels/extras_panel.h"
#include "editor/panels/grid_panel.h"
#include "editor/panels/particle_panel.h"
#include "editor/panels/emitter_list_panel.h"
#include "editor/panels/texture_panel.h"
#include "editor/settings_panel.h"
#include "editor/undo_history.h"
#include "particle/emitter.h"
#include "particle/particle.h"
#include "platform/gfx/gfx_system.h"
#include "platform/input/keycodes.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu_bar.h"
#include "resources/resources.h"
#include "frame/renderer.h"
#include "view/camera.h"

namespace {

// These are the command ids as the menu resource carries them. Each one needs an entry in
// ITEMS_WITH_ACTIONS and a case in OnMenuCommand, or InitMenu greys it and the switch ignores it.
constexpr int ID_FILE_NEW = 40001;
constexpr int ID_FILE_OPEN = 40002;
constexpr int ID_FILE_QUICK_SAVE = 40032;
constexpr int ID_FILE_SAVE = 40003;
constexpr int ID_FILE_SAVE_AS = 40004;
constexpr int ID_FILE_HEADER = 40026;
constexpr int ID_FILE_EXIT = 40005;
constexpr int ID_EDIT_UNDO = 40006;
constexpr int ID_EDIT_REDO = 40007;
constexpr int ID_EDIT_CUT = 40008;
constexpr int ID_EDIT_COPY = 40009;
constexpr int ID_EDIT_PASTE = 40010;
constexpr int ID_TOOL_SETTINGS = 40012;
constexpr int ID_PANEL_FIELD = 40027;
constexpr int ID_PANEL_WALL = 40028;
constexpr int ID_CLEAR_COLOR = 40030;
constexpr int ID_VERSION = 40017;
constexpr int ID_RENDER_SOLID = 40018;
constexpr int ID_RENDER_WIREFRAME = 40019;
constexpr int ID_RENDER_POINT = 40021;
constexpr int ID_RENDER_FORCE_DWORD = 40022;
constexpr int ID_BLEND_ADD = 40033;
constexpr int ID_BLEND_SUB = 40034;
constexpr int ID_CAMERA_RESET = 40024;
constexpr int ID_ADD_EMITTER = 40031;
constexpr int ID_PANEL_EMITTER = 40025;
constexpr int ID_PANEL_PARTICLE = 40035;
constexpr int ID_PANEL_DOME = 40029;
constexpr int ID_PANEL_EXTRAS = 40100;
constexpr int ID_PANEL_TEXTURES = 40101;
constexpr int ID_PANEL_EMITTER_LIST = 40102;
constexpr int ID_FILE_EXPORT = 40103;

// This is set only by SetExportPanelProc; while it is null, the export case skips opening the
// panel.
plat::DLGPROC g_exportPanelProc = nullptr;

// The items that do something; every other item of menu 101 is unavailable.
constexpr int ITEMS_WITH_ACTIONS[] = {
    ID_FILE_NEW,      ID_FILE_OPEN,          ID_FILE_QUICK_SAVE, ID_FILE_SAVE,        ID_FILE_SAVE_AS,
    ID_FILE_HEADER,   ID_FILE_EXIT,          ID_EDIT_UNDO,       ID_EDIT_REDO,        ID_EDIT_CUT,
    ID_EDIT_COPY,     ID_EDIT_PASTE,         ID_TOOL_SETTINGS,   ID_PANEL_EMITTER,    ID_PANEL_PARTICLE,
    ID_PANEL_FIELD,   ID_PANEL_WALL,         ID_PANEL_DOME,      ID_CLEAR_COLOR,      ID_RENDER_SOLID,
    ID_RENDER_WIREFRAME, ID_RENDER_POINT,    ID_RENDER_FORCE_DWORD, ID_BLEND_ADD,     ID_BLEND_SUB,
    ID_CAMERA_RESET,  ID_ADD_EMITTER,        ID_VERSION,         ID_PANEL_EXTRAS,
    ID_PANEL_TEXTURES, ID_PANEL_EMITTER_LIST, ID_FILE_EXPORT};

using res::IDD_CLEAR_COLOR;
using res::IDD_EMITTER_EXTRAS;
using res::IDD_EMITTER_STATUS;
using res::IDD_MESH_FIELD;
using res::IDD_MESH_WALL;
using res::IDD_PARTICLE_STATUS;
using res::IDD_SKY_DOME;
using res::IDD_TOOL_SETTINGS;

// Writes the fill mode straight into the device's render state; when GetDevice returns null, the
// choice is dropped and not kept for a later device.
void SetFillMode(DWORD value) {
  if (LPDIRECT3DDEVICE9 pDevice = GetDevice()) pDevice->SetRenderState(D3DRS_FILLMODE, value);
}

// A new copy of a panel, filled by the next frame's update (one without a
// refresh request fills itself when it is created).
void OpenPanel(plat::HWND hWnd, int nDialog, plat::DLGPROC proc, void (*setRefresh)(bool)) {
  // The panel is created with the main window's module instance and is owned by that window.
  const auto hInstance = reinterpret_cast<plat::HINSTANCE>(plat::GetWindowLongA(hWnd, plat::GWL_HINSTANCE));
  plat::HWND hDlg = plat::CreateDialogParamA(hInstance, nDialog, hWnd, proc, 0);
  // While the flag is pending, panels such as the dome and clear-colour ones skip applying their
  // notifications, so the new copy's empty fields are not written back before the refresh fills
  // them.
  if (setRefresh) setRefresh(true);
  plat::ShowWindow(hDlg, plat::SW_SHOW);
}

// The version, the build and the libraries the editor runs on.
void ShowVersionInformation(plat::HWND hWnd) {
  // An empty renderer string shows as "-", and the version is appended after " / " only when
  // present; for example, renderer "R" with version "4.6" reads "R / 4.6".
  const GraphicsDriverInfo driver = CurrentGraphicsDriver();
  std::string gl = driver.renderer.empty() ? std::string("-") : driver.renderer;
  if (!driver.version.empty()) gl += " / " + driver.version;
  const std::string text = std::string("Glimmerloom ver1.01\nビルド ") + GLIMMERLOOM_BUILD_ID + "\n" +
                           plat::WindowSystemVersion() + "\nOpenGL " + gl + "\n" + plat::InterfaceLibraryVersion();
  plat::MessageBox(hWnd, text.c_str(), "バージョン情報", plat::MB_OK | plat::MB_ICONINFORMATION);
}

// This is a linear search over the constant list, run once per menu entry by InitMenu.
bool HasAction(int id) {
  for (int withAction : ITEMS_WITH_ACTIONS)
    if (withAction == id) return true;
  return false;
}

}  // namespace

void SetExportPanelProc(plat::DLGPROC proc) { g_exportPanelProc = proc; }

void InitMenu(plat::HWND hWnd) {
  // FindMenu may give null; the loop condition then stops before any entry is read, leaving every
  // item enabled.
  const res::MenuResource* menu = res::FindMenu(res::IDR_MENU_MAIN);
  for (std::size_t i = 0; menu && i < menu->count; ++i) {
    const res::MenuEntry& e = menu->entries[i];
    // Only entries of the item kind are greyed; entries of any other kind are left alone.
    if (e.kind == res::MenuEntryKind::Item && !HasAction(e.id))
      plat::EnableMenuItem(hWnd, static_cast<UINT>(e.id), plat::MF_GRAYED);
  }
  // The chords every editor has. They act only while no text field has the
  // keyboard (a field keeps Ctrl+Z and the rest for itself), and the letter
  // then reaches neither the scene (Z, X: the field of view) nor a panel.
  plat::SetMenuAccelerators({{DIK_Z, ID_EDIT_UNDO},
                             {DIK_Y, ID_EDIT_REDO},
                             {DIK_X, ID_EDIT_CUT},
                             {DIK_C, ID_EDIT_COPY},
                             {DIK_V, ID_EDIT_PASTE}});
}

void OnMenuCommand(plat::HWND hWnd, plat::WPARAM wParam) {
  // Only the low word, the command id, is read; the high word plays no part in the choice.
  switch (plat::LOWORD(wParam)) {
    case ID_FILE_NEW:
      NewEffect();
      break;
    case ID_FILE_OPEN:
      OpenEmitterFile(hWnd);
      break;
    case ID_FILE_SAVE:
      SaveEffect();
      break;
    case ID_FILE_SAVE_AS:
      SaveEffectAs();
      break;
    case ID_FILE_HEADER:
      ExportEffectHeader();
      break;
    case ID_FILE_EXIT:
      ExitEditor(hWnd);
      break;
    case ID_EDIT_UNDO:
      UndoEffect();
      break;
    case ID_EDIT_REDO:
      RedoEffect();
      break;
    case ID_EDIT_CUT:
      CutEmitter();
      break;
    case ID_EDIT_COPY:
      CopyEmitter();
      break;
    case ID_EDIT_PASTE:
      PasteEmitter();
      break;
    case ID_TOOL_SETTINGS:
      // The settings panel gets no refresh setter, so no flag is raised for it after creation.
      OpenPanel(hWnd, IDD_TOOL_SETTINGS, SettingsPanelProc, nullptr);
      break;
    case ID_PANEL_FIELD:
      OpenPanel(hWnd, IDD_MESH_FIELD, FieldPanelProc, SetFieldPanelRefresh);
      break;
    case ID_PANEL_WALL:
      OpenPanel(hWnd, IDD_MESH_WALL, WallPanelProc, SetWallPanelRefresh);
      break;
    case ID_CLEAR_COLOR:
      OpenPanel(hWnd, IDD_CLEAR_COLOR, ClearColorPanelProc, SetClearColorPanelRefresh);
      break;
    case ID_VERSION:
      ShowVersionInformation(hWnd);
      break;
    case ID_FILE_QUICK_SAVE:
      QuickSaveEmitter();
      break;
    case ID_RENDER_SOLID:
      // These four cases change only the device's fill mode for later draws; no panel is
      // refreshed.
      SetFillMode(D3DFILL_SOLID);
      break;
    case ID_RENDER_WIREFRAME:
      SetFillMode(D3DFILL_WIREFRAME);
      break;
    case ID_RENDER_POINT:
      SetFillMode(D3DFILL_POINT);
      break;
    case ID_RENDER_FORCE_DWORD:
      SetFillMode(D3DFILL_FORCE_DWORD);
      break;
    case ID_BLEND_ADD:
      // Additive and subtractive are kept exclusive by clearing the other flag, and the particle
      // panel's refresh is raised so its fields show the new switch.
      SetParticleSub(false);
      SetParticleAdd(true);
      SetParticlePanelRefresh(true);
      break;
    case ID_BLEND_SUB:
      SetParticleSub(true);
      SetParticleAdd(false);
      SetParticlePanelRefresh(true);
      break;
    case ID_CAMERA_RESET:
      InitCamera();
      break;
    case ID_ADD_EMITTER:
      AddEmitter();
      break;
    case ID_PANEL_EMITTER:
      OpenPanel(hWnd, IDD_EMITTER_STATUS, EmitterPanelProc, SetEmitterPanelRefresh);
      break;
    case ID_PANEL_PARTICLE:
      OpenPanel(hWnd, IDD_PARTICLE_STATUS, ParticlePanelProc, SetParticlePanelRefresh);
      break;
    case ID_PANEL_DOME:
      OpenPanel(hWnd, IDD_SKY_DOME, DomePanelProc, SetDomePanelRefresh);
      break;
    case ID_PANEL_EXTRAS:
      // It fills itself when it is made, and follows the edited emitter from then on.
      OpenPanel(hWnd, IDD_EMITTER_EXTRAS, ExtrasPanelProc, nullptr);
      break;
    case ID_PANEL_TEXTURES:
      // The same: it shows the table when it is made and follows it from then on.
      OpenPanel(hWnd, res::IDD_TEXTURES, TexturePanelProc, nullptr);
      break;
    case ID_PANEL_EMITTER_LIST:
      // The same: it lists the emitters when it is made and follows them from then on.
      OpenPanel(hWnd, res::IDD_EMITTER_LIST, EmitterListPanelProc, nullptr);
      break;
    case ID_FILE_EXPORT:
      // No refresh setter is passed, so the export panel is not asked to refill after it is
      // created.
      if (g_exportPanelProc) OpenPanel(hWnd, res::IDD_EXPORT, g_exportPanelProc, nullptr);
      break;
    default:
      break;  // items without an action
  }
}
