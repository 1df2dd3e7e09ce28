#include "editor/emitter_file.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "editor/effect_document.h"
#include "editor/panels/emitter_panel.h"
#include "editor/panels/particle_panel.h"
#include "editor/tool_settings.h"
#include "particle/effect_instance.h"
#include "particle/emitter_view.h"
#include "particle/particle.h"
#include "platform/os/path.h"
#include "platform/ui/file_dialog.h"

namespace {

const char* const CAPTION = "Glimmerloom ver1.01";
const char* const LOAD_ERROR_TEXT = "EMIITER LOAD ERROR !!";
// Descriptions and patterns of the Open dialog, each ending with a zero, the
// list with a second one: first (the one shown) both kinds of file Open
// loads, then the emitter file's three types and effect files alone.
const char OPEN_FILTER[] =
    "Effect or emitter\0*.glfx;*.bin\0 Format BIN \0*.bin\0Gif Format\0*.gif\0All\0*.*\0Effect Format\0*.glfx\0";

// Every box of the file commands has the same caption and no owner.
void Show(const std::string& text, UINT icon) {
  plat::MessageBox(nullptr, text.c_str(), CAPTION, plat::MB_OK | icon);
}

// The record the file commands work on: the one at the edit index.
EMITTER* EditedEmitter() {
  const int nIndex = GetEditEmitterIndex();
  if (nIndex < 0 || nIndex >= EMITTER_MAX) return nullptr;
  return &GetEmitter()[nIndex];
}

// A record read from a .bin is the whole emitter: it has no extras.
// The record may free the slot too, which then shows its next emitter.
void ClearEditedExtras() {
  const int nIndex = GetEditEmitterIndex();
  if (nIndex >= 0 && nIndex < EMITTER_MAX) GetLiveEffect().aExtras[nIndex] = glfx::EmitterExtras{};
  ForgetFreedEmitterViews();
}

// True when the edited emitter has extras, which a .bin cannot hold.
bool EditedHasExtras() {
  const int nIndex = GetEditEmitterIndex();
  return nIndex >= 0 && nIndex < EMITTER_MAX && glfx::HasExtras(GetLiveEffect().aExtras[nIndex]);
}

EmitterFileData CurrentFileData() {
  EmitterFileData data;
  if (const EMITTER* pEmitter = EditedEmitter()) data.emitter = *pEmitter;
  data.ambient = g_vecAmbient;
  data.gravity = g_vecGravity;
  data.rotation = g_vecRotation;
  return data;
}

// Loads only the record from `path` over the edited emitter (command line and
// drops). False when the file cannot be opened; nothing changes then.
bool LoadRecordOnly(const char* path) {
  EmitterFileData data = CurrentFileData();
  if (!ReadEmitterFile(path, EMITTER_RECORD_SIZE, data)) return false;
  if (EMITTER* pEmitter = EditedEmitter()) {
    *pEmitter = data.emitter;
    ClearEditedExtras();
  }
  return true;
}

// Byte writer and reader over the file image, little-endian.
}  // namespace

void QuickSaveEmitter() {
  // Date and time of day come from one reading, so a save at midnight cannot
  // take the date of one day and the time of the next.
  // Into the folder the tool settings name, else the working folder.
  const std::string fileName = QuickSavePath(QuickSaveFileName(plat::GetLocalTime()));
  std::string error;
  if (!WriteEmitterFile(fileName.c_str(), CurrentFileData(), error)) {
    Show(fileName + "を保存できませんでした\n(" + error + ")", plat::MB_ICONERROR);
    return;
  }
  Show(fileName + "で保存しました", plat::MB_ICONWARNING);
  if (EditedHasExtras()) SetEffectStatusNote("拡張設定は.binファイルに保存されません");
}

void OpenEmitterFile(plat::HWND) {
  // Unsaved changes are settled before the browser opens, so a Cancel there
  // changes nothing, not even the working folder.
  if (!MayOpenEffect()) return;
  plat::OPENFILENAME ofn;
  ofn.hwndOwner = nullptr;
  ofn.lpstrFilter = OPEN_FILTER;
  ofn.nFilterIndex = 1;
  ofn.file = "*.bin";
  ofn.Flags = plat::OFN_PATHMUSTEXIST | plat::OFN_FILEMUSTEXIST;
  // Without OFN_NOCHANGEDIR the chosen file's folder becomes the current
  // directory, so later quick saves go there.
  if (!plat::GetOpenFileName(&ofn)) {
    Show("ファイルが選択されていません", plat::MB_ICONERROR);
    return;
  }
  Show("ファイルが選択されました。\nファイル名は\n" + ofn.file + "\nです。", plat::MB_ICONINFORMATION);
  // An effect file brings back the whole effect.
  if (plat::SplitSystemPath(ofn.file).ext == ".glfx") {
    OpenEffect(ofn.file, false);
    return;
  }

  // The file is opened by its last component, in the folder just entered; a
  // backslash is part of a Linux file name, so only '/' separates here.
  const plat::SplitPathResult parts = plat::SplitSystemPath(ofn.file);
  const std::string fileName = parts.fname + parts.ext;
  EmitterFileData data = CurrentFileData();
  if (!ReadEmitterFile(fileName.c_str(), EMITTER_FILE_SIZE, data)) {
    // Nothing is changed and the editor keeps running: the user's work stays.
    Show(LOAD_ERROR_TEXT, plat::MB_ICONINFORMATION);
    return;
  }
  if (EMITTER* pEmitter = EditedEmitter()) {
    *pEmitter = data.emitter;
    ClearEditedExtras();
  }
  g_vecAmbient = data.ambient;
  g_vecGravity = data.gravity;
  g_vecRotation = data.rotation;
  SetEmitterPanelRefresh(true);
  SetParticlePanelRefresh(true);
}

bool LoadEmitterFromCommandLine(const char* text) {
  if (text == nullptr || *text == '\0') return true;
  std::string path = text;
  Show(path, plat::MB_ICONINFORMATION);
  // A pair of quotes around the whole text goes; a lone quote is not a pair.
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  Show(path, plat::MB_ICONINFORMATION);

  const plat::SplitPathResult parts = plat::SplitPath(path);
  const std::string loadFile = parts.fname + parts.ext;
  Show(loadFile, plat::MB_ICONINFORMATION);
  Show(parts.fname, plat::MB_ICONINFORMATION);
  Show(parts.ext, plat::MB_ICONINFORMATION);
  if (parts.ext != ".bin") return true;
  Show(loadFile, plat::MB_ICONINFORMATION);

  if (!LoadRecordOnly(path.c_str())) {
    Show(LOAD_ERROR_TEXT, plat::MB_ICONINFORMATION);
    return false;
  }
  SetEmitterPanelRefresh(true);
  RefreshEmitterPanel();
  Show(loadFile, plat::MB_ICONINFORMATION);
  return true;
}

void OnDropFiles(plat::HDROP hDrop) {
  // Only the first file of the drop counts; its buffer fits its whole path.
  const UINT length = plat::DragQueryFile(hDrop, 0, nullptr, 0);
  if (length == 0) {
    plat::DragFinish(hDrop);
    return;
  }
  std::vector<char> fullPath(length + 1, '\0');
  plat::DragQueryFile(hDrop, 0, fullPath.data(), length + 1);
  const char* pPath = fullPath.data();
  const std::string extension = plat::SplitPath(pPath).ext;

  if (extension == ".bin") {
    if (!LoadRecordOnly(pPath)) {
      Show(LOAD_ERROR_TEXT, plat::MB_ICONINFORMATION);
    } else {
      SetEmitterPanelRefresh(true);
      RefreshEmitterPanel();
    }
  } else if (extension == ".jpg" || extension == ".png" || extension == ".tga" || extension == ".bmp" ||
             extension == ".dds") {
    AddParticleTexture(pPath);
  }
  plat::DragFinish(hDrop);
}
