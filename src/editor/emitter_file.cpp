#include "editor/emitter_file.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "editor/emitter_panel.h"
#include "editor/particle_panel.h"
#include "particle/particle.h"
#include "platform/file_dialog.h"
#include "platform/path.h"

namespace {

const char* const CAPTION = "Glimmerloom ver1.01";
const char* const LOAD_ERROR_TEXT = "EMIITER LOAD ERROR !!";
// Descriptions and patterns of the Open dialog, each ending with a zero, the list with a second one.
const char OPEN_FILTER[] = " Format BIN \0*.bin\0Gif Format\0*.gif\0All\0*.*\0";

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
  if (EMITTER* pEmitter = EditedEmitter()) *pEmitter = data.emitter;
  return true;
}

// Byte writer and reader over the file image, little-endian.
struct Writer {
  std::uint8_t* p;
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) *p++ = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void F(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
  void I(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void V(const D3DXVECTOR3& v) { F(v.x); F(v.y); F(v.z); }
  void B(std::uint8_t v) { *p++ = v; }
};

struct Reader {
  const std::uint8_t* p;
  std::uint32_t U32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(*p++) << (8 * i);
    return v;
  }
  float F() { return std::bit_cast<float>(U32()); }
  std::int32_t I() { return static_cast<std::int32_t>(U32()); }
  D3DXVECTOR3 V() {
    const float x = F(), y = F();
    return {x, y, F()};
  }
  std::uint8_t B() { return *p++; }
};

}  // namespace

void EncodeEmitterFile(const EmitterFileData& data, std::uint8_t (&bytes)[EMITTER_FILE_SIZE]) {
  const EMITTER& e = data.emitter;
  Writer w{bytes};
  w.V(e.center);
  w.V(e.speed);
  w.V(e.velocity);
  w.F(e.color.r);
  w.F(e.color.g);
  w.F(e.color.b);
  w.F(e.color.a);
  w.F(e.radius);
  w.I(e.theta);
  w.I(e.theta_offset);
  w.I(e.phy);
  w.I(e.phy_offset);
  w.I(e.life);
  w.I(e.textureIndex);
  w.B(e.inUse);
  for (std::uint8_t b : e.reserved) w.B(b);
  w.V(data.ambient);
  w.V(data.gravity);
  w.V(data.rotation);
}

void DecodeEmitterFile(const std::uint8_t* bytes, std::size_t size, EmitterFileData& data) {
  // The file's bytes go over the image of what is there now, so a short file
  // replaces exactly the bytes it has, even part of a number.
  std::uint8_t image[EMITTER_FILE_SIZE];
  EncodeEmitterFile(data, image);
  if (bytes != nullptr && size > 0) std::memcpy(image, bytes, size < EMITTER_FILE_SIZE ? size : EMITTER_FILE_SIZE);
  Reader r{image};
  EMITTER& e = data.emitter;
  e.center = r.V();
  e.speed = r.V();
  e.velocity = r.V();
  e.color.r = r.F();
  e.color.g = r.F();
  e.color.b = r.F();
  e.color.a = r.F();
  e.radius = r.F();
  e.theta = r.I();
  e.theta_offset = r.I();
  e.phy = r.I();
  e.phy_offset = r.I();
  e.life = r.I();
  e.textureIndex = r.I();
  e.inUse = r.B();
  for (std::uint8_t& b : e.reserved) b = r.B();
  data.ambient = r.V();
  data.gravity = r.V();
  data.rotation = r.V();
}

bool ReadEmitterFile(const char* path, std::size_t maxBytes, EmitterFileData& data, std::size_t* pRead) {
  std::FILE* pFile = plat::OpenFileForReading(path);
  if (pFile == nullptr) return false;
  std::uint8_t bytes[EMITTER_FILE_SIZE];
  const std::size_t want = maxBytes < EMITTER_FILE_SIZE ? maxBytes : EMITTER_FILE_SIZE;
  const std::size_t got = std::fread(bytes, 1, want, pFile);
  std::fclose(pFile);
  DecodeEmitterFile(bytes, got, data);
  if (pRead) *pRead = got;
  return true;
}

bool WriteEmitterFile(const char* path, const EmitterFileData& data, std::string& error) {
  std::FILE* pFile = std::fopen(path, "wb");
  if (pFile == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  std::uint8_t bytes[EMITTER_FILE_SIZE];
  EncodeEmitterFile(data, bytes);
  const bool written = std::fwrite(bytes, 1, EMITTER_FILE_SIZE, pFile) == EMITTER_FILE_SIZE;
  const int writeErrno = errno;
  // Buffered bytes reach the disk at close: a full disk shows here.
  const bool closed = std::fclose(pFile) == 0;
  const int closeErrno = errno;
  if (written && closed) return true;
  error = std::strerror(!written ? writeErrno : closeErrno);
  std::remove(path);
  return false;
}

std::string QuickSaveFileName(const plat::LocalTime& t) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "emitter%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return std::string(stamp) + ".bin";
}

void QuickSaveEmitter() {
  // Date and time of day come from one reading, so a save at midnight cannot
  // take the date of one day and the time of the next.
  const std::string fileName = QuickSaveFileName(plat::GetLocalTime());
  std::string error;
  if (!WriteEmitterFile(fileName.c_str(), CurrentFileData(), error)) {
    Show(fileName + "を保存できませんでした\n(" + error + ")", plat::MB_ICONERROR);
    return;
  }
  Show(fileName + "で保存しました", plat::MB_ICONWARNING);
}

void OpenEmitterFile(plat::HWND) {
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

  // The file is opened by its last component, in the folder just entered.
  const plat::SplitPathResult parts = plat::SplitPath(ofn.file);
  const std::string fileName = parts.fname + parts.ext;
  EmitterFileData data = CurrentFileData();
  if (!ReadEmitterFile(fileName.c_str(), EMITTER_FILE_SIZE, data)) {
    // Nothing is changed and the editor keeps running: the user's work stays.
    Show(LOAD_ERROR_TEXT, plat::MB_ICONINFORMATION);
    return;
  }
  if (EMITTER* pEmitter = EditedEmitter()) *pEmitter = data.emitter;
  g_vecAmbient = data.ambient;
  g_vecGravity = data.gravity;
  g_vecRotation = data.rotation;
  SetEmitterPanelRefresh(true);
  SetParticlePanelRefresh(true);
}

void LoadEmitterFromCommandLine(const char* text) {
  if (text == nullptr || *text == '\0') return;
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
  if (parts.ext != ".bin") return;
  Show(loadFile, plat::MB_ICONINFORMATION);

  if (!LoadRecordOnly(path.c_str())) {
    Show(LOAD_ERROR_TEXT, plat::MB_ICONINFORMATION);
    return;
  }
  SetEmitterPanelRefresh(true);
  RefreshEmitterPanel();
  Show(loadFile, plat::MB_ICONINFORMATION);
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
