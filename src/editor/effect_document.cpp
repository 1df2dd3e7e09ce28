#include "editor/effect_document.h"

#include <filesystem>

#include "editor/effect.h"
#include "editor/effect_header.h"
#include "editor/undo_history.h"
#include "input/keyboard.h"
#include "particle/emitter.h"
#include "particle/emitter_view.h"
#include "particle/particle.h"
#include "input/mouse.h"
#include "platform/os/language.h"
#include "platform/os/path.h"
#include "platform/os/system.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"

namespace {

namespace fs = std::filesystem;

const char* const CAPTION = "Glimmerloom ver1.01";
const char EFFECT_FILTER[] = "Effect Format\0*.glfx\0All\0*.*\0";
const char HEADER_FILTER[] = "C Header\0*.h\0All\0*.*\0";

struct Document {
  EFFECT start;             // what New returns to
  std::string path;         // absolute; empty: no file yet
  EFFECT saved;             // what the file holds (the start state without a file)
  bool changed = false;
  bool exitAsked = false;   // 終了 asked the save question; the close it posts does not ask again
} g_doc;

void Show(const std::string& text, UINT icon) { plat::MessageBox(nullptr, text.c_str(), CAPTION, plat::MB_OK | icon); }

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

// The effect now, against the document's file. Effects in memory are
// compared as CaptureEffect("") gives them (textures by absolute path).
bool ChangedNow() { return !SameEffect(CaptureEffect(""), g_doc.saved); }

// The effect now is what `path` holds.
void TakeAsSaved(const std::string& path) {
  g_doc.path = path;
  g_doc.saved = CaptureEffect("");
  g_doc.changed = false;
}

// A new or opened effect is another document: its history starts here, so
// an undo can never bring back the effect before it and save that over its file.
void StartNewDocument(const std::string& path) {
  // A new or opened effect starts every emitter's clock together, every emitter shown.
  RestartEmitterClocks();
  ResetEmitterViews();
  TakeAsSaved(path);
  ClearUndoHistory(g_doc.saved);
}

// Whether the effect may still change as part of the step being made: a key
// or mouse button is down, or a panel field is being edited.
EDIT_GESTURE GestureNow() {
  EDIT_GESTURE g;
  for (int key = 0; key < 256 && !g.held; ++key) g.held = GetKeyboardPress(key);
  for (int button = 0; button < 8 && !g.held; ++button) g.held = GetMousePress(button);
  g.field = plat::ActiveTextField();
  return g;
}

// Asks whether to keep the changes before they would be lost. True when the
// caller may go on: nothing changed, the user said no, or the save worked.
bool MaySetAside() {
  g_doc.changed = ChangedNow();
  if (!g_doc.changed) return true;
  const std::string name = g_doc.path.empty() ? plat::DisplayText("無題") : FileName(g_doc.path);
  const std::string text = name + "への変更を保存しますか？";
  const int answer = plat::MessageBox(nullptr, text.c_str(), CAPTION, plat::MB_YESNOCANCEL | plat::MB_ICONWARNING);
  if (answer == plat::IDCANCEL) return false;
  if (answer == plat::IDNO) return true;
  return SaveEffect();
}

// How a save ended: a read-only file is left as it was, and not yet said.
enum class SaveResult { Saved, NotSaved, ReadOnly };

SaveResult SaveTo(const std::string& path) {
  const EFFECT effect = CaptureEffect(path);
  std::string error;
  plat::WriteOutcome outcome = plat::WriteOutcome::Failed;
  if (!WriteEffectFile(path, effect, error, &outcome)) {
    if (outcome == plat::WriteOutcome::ReadOnly) return SaveResult::ReadOnly;
    Show(FileName(path) + "を保存できませんでした\n(" + error + ")", plat::MB_ICONERROR);
    return SaveResult::NotSaved;
  }
  TakeAsSaved(path);
  return SaveResult::Saved;
}

// A read-only file is never written: the box names it and offers another
// name. True when the user wants Save as.
bool OfferSaveAs(const std::string& path) {
  const std::string text = FileName(path) + "は読み取り専用のため上書きできません。\n(" + path +
                           ")\n別の名前で保存しますか？";
  return plat::MessageBox(nullptr, text.c_str(), CAPTION, plat::MB_YESNO | plat::MB_ICONWARNING) == plat::IDYES;
}

// The save browser; empty when cancelled.
std::string AskSaveName(const char* filter, const char* defExt, const char* title, const std::string& name) {
  plat::OPENFILENAME ofn;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.file = name;
  ofn.lpstrTitle = title;
  ofn.lpstrDefExt = defExt;
  const std::string folder = g_doc.path.empty() ? std::string() : fs::path(g_doc.path).parent_path().string();
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  // The working folder stays where Open left it, for quick saves.
  ofn.Flags = plat::OFN_PATHMUSTEXIST | plat::OFN_OVERWRITEPROMPT | plat::OFN_NOCHANGEDIR;
  if (!plat::GetSaveFileName(&ofn)) return {};
  return plat::AbsolutePath(ofn.file);
}

// A passing remark after the file's state, for this many frames.
constexpr int NOTE_FRAMES = 300;
std::string g_note;
int g_noteFrames = 0;

std::string StatusText() {
  std::string text = g_doc.path.empty() ? plat::DisplayText("無題") : FileName(g_doc.path);
  if (g_doc.changed) text += " *  " + plat::DisplayText("未保存の変更があります");
  if (!g_doc.path.empty()) text += "  (" + fs::path(g_doc.path).parent_path().string() + ")";
  if (g_noteFrames > 0) text += "  -  " + plat::DisplayText(g_note.c_str());
  return text;
}

}  // namespace

void InitEffectDocument() {
  g_doc = Document();
  g_doc.start = CaptureEffect("");
  g_doc.saved = g_doc.start;
  InitUndoHistory(g_doc.start);
  plat::SetStatusText(StatusText());
}

void NewEffect() {
  if (!MaySetAside()) return;
  std::string error;
  // The start state's textures are in the table already: nothing can fail here.
  ApplyEffect(g_doc.start, "", error);
  StartNewDocument("");
}

bool SaveEffect() {
  if (g_doc.path.empty()) return SaveEffectAs();
  const SaveResult result = SaveTo(g_doc.path);
  if (result == SaveResult::ReadOnly) return OfferSaveAs(g_doc.path) && SaveEffectAs();
  return result == SaveResult::Saved;
}

bool SaveEffectAs() {
  std::string name = g_doc.path.empty() ? std::string() : FileName(g_doc.path);
  // A read-only file chosen here is refused the same way; the browser opens again for another name.
  for (;;) {
    const std::string path = AskSaveName(EFFECT_FILTER, "glfx", nullptr, name);
    if (path.empty()) return false;
    const SaveResult result = SaveTo(path);
    if (result != SaveResult::ReadOnly) return result == SaveResult::Saved;
    if (!OfferSaveAs(path)) return false;
    name = FileName(path);
  }
}

void ExportEffectHeader() {
  const std::string name = g_doc.path.empty() ? "effect.h" : fs::path(g_doc.path).stem().string() + ".h";
  std::string text, error;
  // A value no C literal holds is refused before a name is asked for.
  if (!EffectHeaderText(CaptureEffect(""), "", name, text, error)) {
    Show("hファイルを出力できません\n(" + error + ")", plat::MB_ICONERROR);
    return;
  }
  const std::string path = AskSaveName(HEADER_FILTER, "h", "hファイル出力", name);
  if (path.empty()) return;
  const EFFECT effect = CaptureEffect(path);
  const std::string source = g_doc.path.empty() ? plat::DisplayText("無題") : g_doc.path;
  if (!EffectHeaderText(effect, source, FileName(path), text, error)) {
    Show("hファイルを出力できません\n(" + error + ")", plat::MB_ICONERROR);
    return;
  }
  if (!plat::WriteFileReplacing(path, text, error)) {
    Show(FileName(path) + "を保存できませんでした\n(" + error + ")", plat::MB_ICONERROR);
    return;
  }
  Show(path + "を書き出しました", plat::MB_ICONINFORMATION);
}

void ExitEditor(plat::HWND hWnd) {
  if (!MaySetAside()) return;
  g_doc.exitAsked = true;
  plat::PostMessage(hWnd, plat::WM_CLOSE, 0, 0);
}

bool MayQuitEditor(bool bQuit) {
  const bool bAsked = g_doc.exitAsked;
  g_doc.exitAsked = false;
  return bQuit && (bAsked || MaySetAside());
}

bool MayOpenEffect() { return MaySetAside(); }

bool OpenEffect(const std::string& chosen, bool bAskSave) {
  if (bAskSave && !MaySetAside()) return false;
  const std::string path = plat::AbsolutePath(chosen);
  EFFECT effect;
  std::string error;
  if (!ReadEffectFile(path, effect, error) || !ApplyEffect(effect, path, error)) {
    // Nothing has changed: the reading and every texture are checked before anything is put in place.
    if (error.rfind(path, 0) != 0) error = path + ": " + error;
    Show(FileName(path) + "を開けませんでした\n(" + error + ")", plat::MB_ICONERROR);
    return false;
  }
  StartNewDocument(path);
  return true;
}

bool LoadEffectFromCommandLine(const char* text) {
  if (text == nullptr || *text == '\0') return true;
  std::string path = text;
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  if (plat::SplitPath(path).ext != ".glfx") return true;
  return OpenEffect(path);
}

void SetEffectStatusNote(const char* note) {
  g_note = note;
  g_noteFrames = NOTE_FRAMES;
  plat::SetStatusText(StatusText());
}

void UpdateEffectDocument() {
  if (g_noteFrames > 0) --g_noteFrames;
  const EFFECT now = CaptureEffect("");
  RecordEffectStep(now, GestureNow());
  g_doc.changed = !SameEffect(now, g_doc.saved);
  plat::SetStatusText(StatusText());
}

const std::string& GetEffectPath() { return g_doc.path; }

bool IsEffectChanged() { return ChangedNow(); }
