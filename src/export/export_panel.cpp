/*
 * A dialog procedure that can have several open copies (tracked in g_copies) edits one shared set
 * of export choices and reports on the window export. Read copies the controls into g_choices, and
 * FillChoices copies them back when a copy opens, so the text typed survives closing. Export
 * passes the text through the command line's own parsers and checks before it calls
 * StartWindowExport. RefreshExportPanel runs ShowAll(false) each frame; ShowAll builds a Shown
 * from the export state, g_message and the kept view, and writes it to every copy only when it
 * differs from the last one written.
 */
#include "export/export_panel.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "editor/panels/panel_copies.h"
#include "export/export_run.h"
#include "export/window_export.h"
#include "glfx/math.h"
#include "particle/emitter.h"
#include "particle/emitter_view.h"
#include "platform/automation/export_options.h"
#include "platform/os/language.h"
#include "platform/os/system.h"
#include "platform/ui/file_dialog.h"
#include "view/camera.h"
#include "view/kept_view.h"

namespace {

// Identifiers of the dialog's items, used with GetDlgItem and SetDlgItemTextA and compared with
// WM_COMMAND's low word.
constexpr int IDC_KIND = 1001;
constexpr int IDC_FILE = 1002;
constexpr int IDC_BROWSE = 1003;
constexpr int IDC_WIDTH = 1004;
constexpr int IDC_HEIGHT = 1005;
constexpr int IDC_FRAMES = 1006;
constexpr int IDC_EVERY = 1007;
constexpr int IDC_WARMUP = 1008;
constexpr int IDC_BACKGROUND = 1009;
constexpr int IDC_SCENE = 1010;
constexpr int IDC_ALPHA = 1011;
constexpr int IDC_LOOP = 1012;
constexpr int IDC_EXPORT = 1013;
constexpr int IDC_CANCEL = 1014;
constexpr int IDC_PROGRESS = 1015;
constexpr int IDC_MESSAGE = 1016;
constexpr int IDC_HIDDEN = 1017;
constexpr int IDC_KEEP_VIEW = 1018;
constexpr int IDC_VIEW = 1019;
constexpr int IDC_FORGET_VIEW = 1020;

// The kinds in the order of the drop-down list.
constexpr plat::ExportKind KINDS[] = {plat::ExportKind::Frames, plat::ExportKind::Sheet, plat::ExportKind::Gif};
// Indexed like KINDS; Browse also counts on index 0 being the frames folder and index 2 the GIF.
const char* const KIND_NAMES[] = {"連番 PNG", "スプライトシート", "GIF"};
const char* const ALPHA_NAMES[] = {"ストレート", "乗算済み"};

// The panel's choices, kept from one opening to the next (the command line's defaults at first).
struct Choices {
  // An index into KINDS (1 is the sheet); the numbers stay text as typed and are parsed only by
  // Export.
  int kind = 1;
  std::string file;
  std::string width = "256", height = "256", frames = "32", every = "1", warmup = "60", background;
  bool scene = false;
  int alpha = 0;
  bool loop = false;
};
// Outlives every copy: Read writes it on Export, on Browse and on close, and FillChoices reads it
// at WM_INITDIALOG.
Choices g_choices;

PANEL_COPIES g_copies;
std::string g_message;  // a refused Export or view, until the next command

// What the copies show, to write them only when it changes.
struct Shown {
  int position = 0, range = 0;
  std::string message, hidden, view;
  plat::Language language = plat::Language::Default;
  // Defaulted equality lets ShowAll skip rewriting; the language is compared too, so a change of
  // language alone makes the copies be written again.
  bool operator==(const Shown&) const = default;
};
Shown g_shown;
// False until the first fill, so that the default-built g_shown is never taken as what the copies
// show.
bool g_filled = false;

// Reads at most EDIT_TEXT_MAX characters (the extra byte holds the terminator) and trims spaces
// and tabs at both ends, so " 256\t" becomes "256".
std::string Text(plat::HWND hDlg, int id) {
  char text[plat::EDIT_TEXT_MAX + 1] = {};
  plat::GetDlgItemTextA(hDlg, id, text, sizeof text);
  std::string s = text;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(0, 1);
  return s;
}

bool Checked(plat::HWND hDlg, int id) {
  return plat::SendMessageA(plat::GetDlgItem(hDlg, id), plat::BM_GETCHECK, 0, 0) == plat::BST_CHECKED;
}

// Export checks this index against KINDS' range before using it.
int Selection(plat::HWND hDlg, int id) {
  return static_cast<int>(plat::SendMessageA(plat::GetDlgItem(hDlg, id), plat::CB_GETCURSEL, 0, 0));
}

// Overwrites every choice from this copy's controls.
void Read(plat::HWND hDlg) {
  Choices& c = g_choices;
  c.kind = Selection(hDlg, IDC_KIND);
  c.file = Text(hDlg, IDC_FILE);
  c.width = Text(hDlg, IDC_WIDTH);
  c.height = Text(hDlg, IDC_HEIGHT);
  c.frames = Text(hDlg, IDC_FRAMES);
  c.every = Text(hDlg, IDC_EVERY);
  c.warmup = Text(hDlg, IDC_WARMUP);
  c.background = Text(hDlg, IDC_BACKGROUND);
  c.scene = Checked(hDlg, IDC_SCENE);
  c.alpha = Selection(hDlg, IDC_ALPHA);
  c.loop = Checked(hDlg, IDC_LOOP);
}

// Rebuilds both drop-down lists from scratch, so that filling a reopened copy adds no duplicate
// entries, then restores the saved selections, texts and check boxes.
void FillChoices(plat::HWND hDlg) {
  const Choices& c = g_choices;
  auto combo = [hDlg](int id, const char* const* names, std::size_t count, int selection) {
    plat::HWND h = plat::GetDlgItem(hDlg, id);
    plat::SendMessageA(h, plat::CB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < count; ++i) plat::SendMessageA(h, plat::CB_ADDSTRING, 0, reinterpret_cast<plat::LPARAM>(names[i]));
    plat::SendMessageA(h, plat::CB_SETCURSEL, static_cast<plat::WPARAM>(selection), 0);
  };
  combo(IDC_KIND, KIND_NAMES, std::size(KIND_NAMES), c.kind);
  combo(IDC_ALPHA, ALPHA_NAMES, std::size(ALPHA_NAMES), c.alpha);
  // Each pair holds a field's id and a pointer to the string that fills it.
  for (const auto& [id, text] : {std::pair{IDC_FILE, &c.file}, {IDC_WIDTH, &c.width}, {IDC_HEIGHT, &c.height},
                                 {IDC_FRAMES, &c.frames}, {IDC_EVERY, &c.every}, {IDC_WARMUP, &c.warmup},
                                 {IDC_BACKGROUND, &c.background}})
    plat::SetDlgItemTextA(hDlg, id, text->c_str());
  plat::SendMessageA(plat::GetDlgItem(hDlg, IDC_SCENE), plat::BM_SETCHECK, c.scene ? plat::BST_CHECKED : plat::BST_UNCHECKED, 0);
  plat::SendMessageA(plat::GetDlgItem(hDlg, IDC_LOOP), plat::BM_SETCHECK, c.loop ? plat::BST_CHECKED : plat::BST_UNCHECKED, 0);
}

// A command-line message as the panel says it: the switch it names becomes the field's label.
std::string AsPanelMessage(const std::string& error) {
  // A message is matched only when it starts with the switch followed directly by ": ". For
  // example, "--export-frames: ..." becomes the frames label followed by ": ...", because the text
  // from the colon on is kept.
  static const std::pair<std::string_view, const char*> FIELDS[] = {
      {"--export-size", "大きさ (幅 × 高さ)"}, {"--export-frames", "コマ数"},
      {"--export-every", "コマの間隔 (更新)"},  {"--export-warmup", "ウォームアップ (更新)"},
      {"--background", "背景"},                 {"--alpha premultiplied", "アルファ"},
      {"--alpha", "アルファ"},                  {"--export-loop", "ループを閉じる"},
      {"--export frames", "ファイル"},          {"--export sheet", "ファイル"},
      {"--export gif", "ファイル"},
  };
  for (const auto& [name, label] : FIELDS) {
    if (error.compare(0, name.size(), name) == 0 && error.compare(name.size(), 2, ": ") == 0)
      return plat::DisplayText(label) + error.substr(name.size());
  }
  // Messages that name none of these switches are shown unchanged.
  return error;
}

void Refused(const std::string& why) { g_message = "書き出せません: " + AsPanelMessage(why); }

// Stops at the first problem and leaves it in g_message; only a started run clears it.
void Export(plat::HWND hDlg) {
  Read(hDlg);
  const Choices& c = g_choices;
  // Only one window export runs at a time.
  if (WindowExportRunning()) return void(g_message = "書き出し中です");
  if (c.kind < 0 || c.kind >= static_cast<int>(std::size(KINDS))) return Refused("--export: choose a kind");
  if (c.file.empty()) return void(g_message = "書き出し先を指定してください");
  plat::Options options;
  plat::ExportOptions& e = options.exporting;
  e.kind = KINDS[c.kind];
  e.path = plat::AbsolutePath(c.file);
  // The values go through the command line's parser as command-line text, so the panel accepts
  // exactly what the switches do; width and height are joined as "256x128".
  const std::pair<const char*, std::string> values[] = {
      {"--export-size", c.width + "x" + c.height}, {"--export-frames", c.frames}, {"--export-every", c.every},
      {"--export-warmup", c.warmup}, {"--alpha", c.alpha == 1 ? "premultiplied" : "straight"}};
  for (const auto& [name, value] : values)
    if (const std::string bad = plat::ApplyExportValue(name, value, e); !bad.empty()) return Refused(bad);
  // An empty field applies no background, so PictureSetupFor's defaults decide.
  if (!c.background.empty())
    if (const std::string bad = plat::ApplyExportValue("--background", c.background, e); !bad.empty()) return Refused(bad);
  e.scene = c.scene;
  e.loop = c.loop;
  if (const std::string bad = plat::CheckExportOptions(options, ""); !bad.empty()) return Refused(bad);
  if (const std::string bad = CheckExportTargets(options); !bad.empty()) return Refused(bad);
  std::string error;
  if (!StartWindowExport(e, error)) return Refused(error);
  // Cleared on success so that ShownNow shows the run's own progress messages.
  g_message.clear();
}

// Frames go to a folder; sheets and GIFs go to a file with a forced extension and an overwrite
// prompt.
void Browse(plat::HWND hDlg) {
  Read(hDlg);
  const int kind = g_choices.kind;
  plat::OPENFILENAME ofn;
  ofn.hwndOwner = hDlg;
  ofn.file = g_choices.file;
  if (kind == 0) {
    ofn.lpstrFilter = "フォルダ\0*\0";
    ofn.Flags = plat::OFN_PATHMUSTEXIST | plat::OFN_NOCHANGEDIR;
  } else {
    ofn.lpstrFilter = kind == 2 ? "GIF (*.gif)\0*.gif\0" : "PNG (*.png)\0*.png\0";
    ofn.lpstrDefExt = kind == 2 ? "gif" : "png";
    ofn.Flags = plat::OFN_PATHMUSTEXIST | plat::OFN_OVERWRITEPROMPT | plat::OFN_NOCHANGEDIR;
  }
  // A cancelled dialog leaves the field and the choices as they were.
  if (!plat::GetSaveFileName(&ofn)) return;
  const std::string path = plat::AbsolutePath(ofn.file);
  // A longer path would be cut off the next time Text reads the field, so it is refused instead of
  // being written there.
  if (path.size() > static_cast<std::size_t>(plat::EDIT_TEXT_MAX)) return Refused(path + ": the path is too long for the field");
  plat::SetDlgItemTextA(hDlg, IDC_FILE, path.c_str());
  g_choices.file = path;
}

// Two decimals, so 45.0f shows as "45.00".
std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
  return text;
}

std::string ViewText() {
  const glfx::EffectView& view = GetKeptView();
  if (!view.kept) return "エフェクトの視点: なし (書き出しは今のカメラ、コマンドラインは最初のカメラ)";
  auto point = [](const glfx::Vec3& p) { return "(" + Number(p.x) + ", " + Number(p.y) + ", " + Number(p.z) + ")"; };
  return "エフェクトの視点: 目 " + point(view.eye) + "  注視点 " + point(view.at) + "  画角 " + Number(view.fov) + "°";
}

// Counts slots that are in use but hidden, across all EMITTER_MAX slots.
int HiddenNow() {
  int hidden = 0;
  const EMITTER* pEmitter = GetEmitter();
  for (int i = 0; i < EMITTER_MAX; ++i) hidden += pEmitter[i].inUse && !IsEmitterShown(i) ? 1 : 0;
  return hidden;
}

Shown ShownNow() {
  const WindowExportState state = GetWindowExportState();
  Shown s;
  // At least 1, so that the bar keeps a nonzero range while the frame count is still 0.
  s.range = state.frames > 0 ? state.frames : 1;
  // Done fills the bar; the other phases show the frames taken so far.
  s.position = state.phase == WindowExportPhase::Done ? s.range : state.taken;
  const std::string taken = std::to_string(state.taken), frames = std::to_string(state.frames);
  switch (state.phase) {
    case WindowExportPhase::Planning: s.message = "ループを探しています..."; break;
    case WindowExportPhase::Running:
    case WindowExportPhase::Finishing: s.message = "書き出し中 " + taken + " / " + frames + " コマ"; break;
    case WindowExportPhase::Done: s.message = taken + " コマを " + state.path + " へ書き出しました"; break;
    case WindowExportPhase::Failed: s.message = "書き出せませんでした: " + AsPanelMessage(state.error); break;
    case WindowExportPhase::Cancelled: s.message = "書き出しを止めました (書き出し先は元のままです)"; break;
    case WindowExportPhase::Idle: break;
  }
  if (state.phase == WindowExportPhase::Idle) s.position = 0;
  // While a loop is looked for, the bar follows the search's updates.
  if (state.phase == WindowExportPhase::Planning && state.searchMost > 0) {
    // The search's count is clamped to 1 << 30 to fit the int range that PBM_SETRANGE32 takes, and
    // the position is clamped to that range.
    s.range = static_cast<int>(std::min<long long>(state.searchMost, 1 << 30));
    s.position = static_cast<int>(std::min<long long>(state.searched, s.range));
  }
  // A refused command outranks the run's own message until the next command clears it.
  if (!g_message.empty()) s.message = g_message;
  // During a run, the count recorded when the run started; otherwise the emitters hidden now.
  const int hidden = WindowExportRunning() ? state.hiddenLeftOut : HiddenNow();
  if (hidden > 0) s.hidden = "隠した EMITTER (" + std::to_string(hidden) + ") は書き出しません";
  s.view = ViewText();
  s.language = plat::CurrentLanguage();
  return s;
}

void Fill(plat::HWND hDlg, const Shown& s) {
  plat::HWND bar = plat::GetDlgItem(hDlg, IDC_PROGRESS);
  plat::SendMessageA(bar, plat::PBM_SETRANGE32, 0, s.range);
  plat::SendMessageA(bar, plat::PBM_SETPOS, static_cast<plat::WPARAM>(s.position), 0);
  plat::SetDlgItemTextA(hDlg, IDC_MESSAGE, s.message.c_str());
  plat::SetDlgItemTextA(hDlg, IDC_HIDDEN, s.hidden.c_str());
  plat::SetDlgItemTextA(hDlg, IDC_VIEW, s.view.c_str());
}

// With no copy open, nothing is computed. With force, the copies are rewritten even if nothing
// they show has changed.
void ShowAll(bool force) {
  if (OpenPanelCopies(g_copies).empty()) return;
  const Shown now = ShownNow();
  if (!force && g_filled && now == g_shown) return;
  for (plat::HWND hDlg : OpenPanelCopies(g_copies)) Fill(hDlg, now);
  g_shown = now;
  g_filled = true;
}

// Only button clicks act; any other id returns without a refresh, and each handled button
// refreshes every copy at once.
void Command(plat::HWND hDlg, int id, plat::WORD code) {
  if (code != plat::BN_CLICKED) return;
  switch (id) {
    case IDC_EXPORT: Export(hDlg); break;
    case IDC_CANCEL:
      g_message.clear();
      CancelWindowExport();
      break;
    case IDC_BROWSE: Browse(hDlg); break;
    case IDC_KEEP_VIEW: {
      // Part of the effect from now on: an undo step, a change to save. A view
      // straight down is kept (it takes another up axis); points too far out
      // for a camera are not.
      const CameraState camera = GetCameraState();
      // The camera is read before the keep attempt; if keeping fails, a look fault (eye on the
      // point looked at, or values too large) is reported, and otherwise the field of view is
      // blamed.
      if (KeepCameraView()) g_message.clear();
      else if (glfx::FindLookFault(camera.eye, camera.lookAt) != glfx::LookFault::None)
        g_message = "今のカメラの位置は保存できません (目と注視点が重なっているか、数値が大きすぎます)";
      else
        g_message = "今のカメラの画角 (" + Number(camera.fov) + "°) は保存できません";
      break;
    }
    case IDC_FORGET_VIEW:
      g_message.clear();
      ForgetKeptView();
      break;
    default: return;
  }
  ShowAll(true);
}

}  // namespace

plat::INT_PTR ExportPanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM) {
  switch (uMsg) {
    case plat::WM_INITDIALOG:
      // Registered before anything else, so ShowAll's loop over open copies already includes this
      // one.
      AddPanelCopy(g_copies, hDlg);
      FillChoices(hDlg);
      ShowAll(true);
      return TRUE;
    case plat::WM_COMMAND:
      // Commands reach Command only from registered copies.
      if (IsExportPanelCopy(hDlg)) Command(hDlg, plat::LOWORD(wParam), plat::HIWORD(wParam));
      return FALSE;
    case plat::WM_CLOSE:
      // Closing the panel leaves a running export running; reopening shows it.
      Read(hDlg);
      // The choices were read first, so the next copy opens with this one's text.
      ClosePanelCopy(g_copies, hDlg);
      return TRUE;
    default:
      return FALSE;
  }
}

bool IsExportPanelCopy(plat::HWND hDlg) { return IsPanelCopy(g_copies, hDlg); }

// Writes the copies only when what they show has changed.
void RefreshExportPanel() { ShowAll(false); }
