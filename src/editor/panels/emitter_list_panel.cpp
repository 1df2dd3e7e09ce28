#include "editor/panels/emitter_list_panel.h"

#include <string>
#include <utility>
#include <vector>

#include "editor/panels/panel_copies.h"
#include "frame/panel_refresh.h"
#include "glfx/effect_format.h"
#include "particle/effect_instance.h"
#include "particle/emitter.h"
#include "particle/emitter_view.h"
#include "particle/particle.h"
#include "platform/os/language.h"

namespace {

constexpr int IDC_LIST = 1001;
constexpr int IDC_NAME = 1002;
constexpr int IDC_ADD = 1003;
constexpr int IDC_DELETE = 1004;
constexpr int IDC_DUPLICATE = 1005;
constexpr int IDC_UP = 1006;
constexpr int IDC_DOWN = 1007;
constexpr int IDC_MESSAGE = 1010;
constexpr int IDC_HIDE = 1100;  // + row
constexpr int IDC_SOLO = 1140;  // + row

// A refused name says the name the emitter keeps, its first characters when
// it is long (the message line holds 255 bytes).
constexpr std::size_t NAME_SHOWN_MAX = 20;
std::string NameRefused(const char* why, int slot) {
  std::string name = GetEmitterName(slot);
  if (glfx::Utf8Length(name) > NAME_SHOWN_MAX) {
    std::size_t end = 0;
    for (std::size_t n = 0; n <= NAME_SHOWN_MAX; ++end)
      if ((static_cast<unsigned char>(name[end]) & 0xC0u) != 0x80u) ++n;
    name = name.substr(0, end - 1) + "…";
  }
  return std::string(why) + " (「" + name + "」のままです)";
}
const char* const NAME_LENGTH = "名前は 1 文字から 64 文字までです";
const char* const NAME_CONTROL = "名前に制御文字は使えません";
const char* const NO_FREE_SLOT = "空きスロットがありません (EMITTER は 32 個までです)";
const char* const NO_EMITTER = "選んだスロットには EMITTER がありません";
const char* const TOP_ALREADY = "これより上には動かせません";
const char* const BOTTOM_ALREADY = "これより下には動かせません";

PANEL_COPIES g_copies;
bool g_bFilling = false;  // the panel is writing its own controls: no notification applies
std::string g_message;    // what the last command or name refused, until the next one

// One row as shown: an emitter in use.
struct Row {
  int slot = 0;
  std::string name;
  LPDIRECT3DTEXTURE9 texture = nullptr;
  glfx::EmitterBlend blend = glfx::EmitterBlend::Effect;
  bool hidden = false;
  bool solo = false;
  bool operator==(const Row&) const = default;
};

struct Shown {
  std::vector<Row> rows;
  int index = -1;
  plat::Language language = plat::Language::Default;
  std::string message;
  bool filled = false;
  bool operator==(const Shown&) const = default;
};
Shown g_shown;

std::vector<Row> RowsNow() {
  std::vector<Row> rows;
  const EMITTER* pEmitter = GetEmitter();
  for (int i = 0; i < EMITTER_MAX; ++i) {
    if (!pEmitter[i].inUse) continue;
    Row r;
    r.slot = i;
    r.name = GetEmitterShownName(i);
    const int t = pEmitter[i].textureIndex;
    r.texture = t >= 0 && t < g_nTextureCount ? g_apTexture[t] : nullptr;
    r.blend = GetLiveEffect().aExtras[i].blend;
    r.hidden = IsEmitterHidden(i);
    r.solo = IsEmitterSolo(i);
    rows.push_back(std::move(r));
  }
  return rows;
}

Shown ShownNow() {
  Shown s;
  s.rows = RowsNow();
  s.index = GetEditEmitterIndex();
  s.language = plat::CurrentLanguage();
  s.message = g_message;
  s.filled = true;
  return s;
}

// The blend as a short word: the emitter's own, or "effect" when it follows the global switches.
const char* BlendWord(glfx::EmitterBlend blend) {
  switch (blend) {
    case glfx::EmitterBlend::Alpha: return "アルファ";
    case glfx::EmitterBlend::Additive: return "加算";
    case glfx::EmitterBlend::Subtractive: return "減算";
    default: return "エフェクト";
  }
}

// A row's caption: slot, name and blend as the list's columns (tab-separated).
std::string Caption(const Row& r) {
  std::string name = r.name;
  for (char& c : name)
    if (c == '\t') c = ' ';
  return std::to_string(r.slot) + "\t" + name + "\t" + plat::DisplayText(BlendWord(r.blend));
}

int RowOfSlot(const std::vector<Row>& rows, int slot) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].slot == slot) return static_cast<int>(i);
  return -1;
}

void Fill(plat::HWND hDlg, const Shown& now, bool nameToo) {
  const bool bFilling = g_bFilling;
  g_bFilling = true;
  std::vector<plat::ControlImage> images;
  for (const Row& r : now.rows) {
    plat::ControlImage image;
    if (LPDIRECT3DTEXTURE9 t = r.texture) {
      image.pixels = t->Pixels();
      image.width = static_cast<int>(t->Width());
      image.height = static_cast<int>(t->Height());
      image.opaque = t->Format() == D3DFMT_X8R8G8B8;
    }
    image.caption = Caption(r);
    images.push_back(image);
  }
  plat::HWND hList = plat::GetDlgItem(hDlg, IDC_LIST);
  plat::SetControlImages(hList, images);
  const int selected = RowOfSlot(now.rows, now.index);
  plat::SendMessageA(hList, plat::LB_SETCURSEL, static_cast<plat::WPARAM>(selected), 0);
  for (int r = 0; r < EMITTER_MAX; ++r) {
    const bool row = r < static_cast<int>(now.rows.size());
    for (const int id : {IDC_HIDE + r, IDC_SOLO + r}) {
      plat::HWND hCheck = plat::GetDlgItem(hDlg, id);
      plat::ShowControl(hCheck, row);
      const bool on = row && (id == IDC_HIDE + r ? now.rows[static_cast<std::size_t>(r)].hidden
                                                 : now.rows[static_cast<std::size_t>(r)].solo);
      plat::SendMessageA(hCheck, plat::BM_SETCHECK, on ? plat::BST_CHECKED : plat::BST_UNCHECKED, 0);
    }
  }
  // The name field is written only when the selection or its name changed, so
  // a name being typed (one refused included) stays as the user left it.
  if (nameToo) {
    const std::string name = selected >= 0 ? now.rows[static_cast<std::size_t>(selected)].name : std::string();
    char text[PANEL_TEXT_SIZE];
    ReadPanelText(hDlg, IDC_NAME, text);
    if (name != text) plat::SetDlgItemTextA(hDlg, IDC_NAME, name.c_str());
  }
  plat::SetDlgItemTextA(hDlg, IDC_MESSAGE, now.message.c_str());
  g_bFilling = bFilling;
}

// The selected emitter's name as shown last, to tell a name changed elsewhere (an undo).
std::string SelectedName(const Shown& s) {
  const int row = RowOfSlot(s.rows, s.index);
  return row >= 0 ? s.rows[static_cast<std::size_t>(row)].name : std::string();
}

// Every open copy shows the emitters now; `force` fills even when nothing changed.
void ShowAll(bool force) {
  if (OpenPanelCopies(g_copies).empty()) return;
  const Shown now = ShownNow();
  if (!force && now == g_shown) return;
  const bool nameToo = force || !g_shown.filled || now.index != g_shown.index || SelectedName(now) != SelectedName(g_shown);
  for (plat::HWND hDlg : OpenPanelCopies(g_copies)) Fill(hDlg, now, nameToo);
  g_shown = now;
}

bool InUse(int slot) { return slot >= 0 && slot < EMITTER_MAX && GetEmitter()[slot].inUse != 0; }

int LowestFreeSlot() {
  for (int i = 0; i < EMITTER_MAX; ++i)
    if (!InUse(i)) return i;
  return -1;
}

// The slot in use nearest `slot` in direction `step` (-1 or +1), -1 for none.
int NextInUse(int slot, int step) {
  for (int i = slot + step; i >= 0 && i < EMITTER_MAX; i += step)
    if (InUse(i)) return i;
  return -1;
}

// After a command: the emitter panel and every copy show its outcome.
void Done(const char* message) {
  g_message = message ? message : "";
  SetEmitterPanelRefresh(true);
  ShowAll(true);
}

void Add() {
  const int slot = LowestFreeSlot();
  if (slot < 0) return Done(NO_FREE_SLOT);
  AddEmitter();
  SetEditEmitterIndex(slot);
  Done(nullptr);
}

void Delete() {
  const int slot = GetEditEmitterIndex();
  if (!InUse(slot)) return Done(NO_EMITTER);
  // Freed as Cut frees it: the record stays but is not in use (its particles
  // with extras go at the next emission pass), the count falls by one.
  EMITTER freed = GetEmitter()[slot];
  freed.inUse = 0;
  PutEmitter(slot, freed);
  GetLiveEffect().aExtras[slot] = {};
  SetEmitterName(slot, "");
  int next = NextInUse(slot, +1);
  if (next < 0) next = NextInUse(slot, -1);
  if (next >= 0) SetEditEmitterIndex(next);
  Done(nullptr);
}

// "X copy", X cut (by whole characters) so the whole stays within the limit.
std::string CopyName(const std::string& name) {
  const std::string suffix = " copy";
  const std::size_t keep = static_cast<std::size_t>(glfx::EMITTER_NAME_MAX) - suffix.size();
  std::size_t chars = 0, end = 0;
  for (; end < name.size(); ++end) {
    if ((static_cast<unsigned char>(name[end]) & 0xC0u) == 0x80u) continue;
    if (chars == keep) break;
    ++chars;
  }
  return name.substr(0, end) + suffix;
}

void Duplicate() {
  const int from = GetEditEmitterIndex();
  if (!InUse(from)) return Done(NO_EMITTER);
  const int to = LowestFreeSlot();
  if (to < 0) return Done(NO_FREE_SLOT);
  PutEmitter(to, GetEmitter()[from]);
  glfx::Effect& live = GetLiveEffect();
  live.aExtras[to] = live.aExtras[from];
  SetEmitterName(to, CopyName(GetEmitterShownName(from)));
  SetEditEmitterIndex(to);
  Done(nullptr);
}

// Moves the selected emitter one row up (-1) or down (+1): its slot and the
// neighbouring row's are exchanged whole, the running particles and clocks too.
void Move(int step) {
  const int a = GetEditEmitterIndex();
  if (!InUse(a)) return Done(NO_EMITTER);
  const int b = NextInUse(a, step);
  if (b < 0) return Done(step < 0 ? TOP_ALREADY : BOTTOM_ALREADY);
  EMITTER* pEmitter = GetEmitter();
  std::swap(pEmitter[a], pEmitter[b]);
  glfx::Effect& live = GetLiveEffect();
  std::swap(live.aExtras[a], live.aExtras[b]);
  const std::string nameA = GetEmitterName(a);
  SetEmitterName(a, GetEmitterName(b));
  SetEmitterName(b, nameA);
  SwapEmitterViews(a, b);
  GetLiveInstance().SwapSlots(a, b);
  SetEditEmitterIndex(b);
  Done(nullptr);
}

void Rename(plat::HWND hDlg) {
  const int slot = GetEditEmitterIndex();
  if (!InUse(slot)) return Done(NO_EMITTER);
  char text[PANEL_TEXT_SIZE];
  ReadPanelText(hDlg, IDC_NAME, text);
  const std::size_t length = glfx::Utf8Length(text);
  const bool badLength = length < 1 || length > static_cast<std::size_t>(glfx::EMITTER_NAME_MAX);
  if (badLength || glfx::HasControlCharacter(text)) {
    g_message = NameRefused(badLength ? NAME_LENGTH : NAME_CONTROL, slot);
    ShowAll(false);
    return;
  }
  g_message.clear();
  SetEmitterName(slot, text);
  ShowAll(false);
}

void ChooseRow(plat::HWND hDlg) {
  const int row = static_cast<int>(plat::SendMessageA(plat::GetDlgItem(hDlg, IDC_LIST), plat::LB_GETCURSEL, 0, 0));
  if (row < 0 || row >= static_cast<int>(g_shown.rows.size())) return;
  SetEditEmitterIndex(g_shown.rows[static_cast<std::size_t>(row)].slot);
  g_message.clear();
  SetEmitterPanelRefresh(true);
  ShowAll(false);
}

// A hide or solo box of row `row` clicked: the view follows the box.
void Toggle(plat::HWND hDlg, int id, bool hide) {
  const int row = id - (hide ? IDC_HIDE : IDC_SOLO);
  if (row < 0 || row >= static_cast<int>(g_shown.rows.size())) return;
  const int slot = g_shown.rows[static_cast<std::size_t>(row)].slot;
  const bool on = plat::SendMessageA(plat::GetDlgItem(hDlg, id), plat::BM_GETCHECK, 0, 0) == plat::BST_CHECKED;
  if (hide) SetEmitterHidden(slot, on);
  else SetEmitterSolo(slot, on);
  ShowAll(false);
}

void Command(plat::HWND hDlg, int id, plat::WORD code) {
  if (id == IDC_LIST && code == plat::LBN_SELCHANGE) return ChooseRow(hDlg);
  if (id == IDC_NAME && code == plat::EN_CHANGE) return Rename(hDlg);
  if (code != plat::BN_CLICKED) return;
  switch (id) {
    case IDC_ADD: return Add();
    case IDC_DELETE: return Delete();
    case IDC_DUPLICATE: return Duplicate();
    case IDC_UP: return Move(-1);
    case IDC_DOWN: return Move(+1);
    default: break;
  }
  if (id >= IDC_HIDE && id < IDC_HIDE + EMITTER_MAX) return Toggle(hDlg, id, true);
  if (id >= IDC_SOLO && id < IDC_SOLO + EMITTER_MAX) return Toggle(hDlg, id, false);
}

}  // namespace

plat::INT_PTR EmitterListPanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM) {
  switch (uMsg) {
    case plat::WM_INITDIALOG:
      AddPanelCopy(g_copies, hDlg);
      g_message.clear();
      ShowAll(true);
      return TRUE;
    case plat::WM_COMMAND:
      if (!g_bFilling && IsEmitterListPanelCopy(hDlg)) Command(hDlg, plat::LOWORD(wParam), plat::HIWORD(wParam));
      return FALSE;
    case plat::WM_CLOSE:
      ClosePanelCopy(g_copies, hDlg);
      return TRUE;
    default:
      return FALSE;
  }
}

bool IsEmitterListPanelCopy(plat::HWND hDlg) { return IsPanelCopy(g_copies, hDlg); }

void RefreshEmitterListPanel() { ShowAll(false); }
