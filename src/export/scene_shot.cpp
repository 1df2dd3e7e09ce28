/*
 * Takes a 1280x720 picture of the whole scene in three steps across a frame: RequestSceneShot sets
 * a flag, DrawSceneShot on the next draw makes the target and records the picture, and
 * SaveSceneShot after that frame's Present reads it back and writes a PNG. The two flags make each
 * step run once per request and only after the one before it. Files go to QuickSavePath under a
 * name built from the local time, and every outcome is reported in a message box.
 */
#include "export/scene_shot.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "editor/tool_settings.h"
#include "export/offscreen.h"
#include "platform/image_out/image_out.h"
#include "platform/os/os.h"
#include "frame/renderer.h"

namespace {

constexpr int SHOT_WIDTH = 1280;
constexpr int SHOT_HEIGHT = 720;
constexpr const char* CAPTION = "Glimmerloom ver1.01";

bool g_requested = false;
bool g_drawn = false;
exporting::Offscreen g_offscreen;

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Two pictures within one second keep both: the second gets a number.
std::string FreePath(const std::string& path) {
  if (!Exists(path)) return path;
  // The last four characters are taken to be ".png": "shot.png" is tried as "shot_2.png", then
  // "shot_3.png", until a name is free.
  const std::string stem = path.substr(0, path.size() - 4);
  for (int n = 2;; ++n) {
    const std::string candidate = stem + "_" + std::to_string(n) + ".png";
    if (!Exists(candidate)) return candidate;
  }
}

}  // namespace

std::string SceneShotFileName(const plat::LocalTime& t) {
  char name[64];
  std::snprintf(name, sizeof name, "screenshot%04d%02d%02d%02d%02d%02d.png", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return name;
}

void RequestSceneShot() { g_requested = true; }

void DrawSceneShot() {
  if (!g_requested) return;
  g_requested = false;
  exporting::PictureSetup setup;
  setup.width = SHOT_WIDTH;
  setup.height = SHOT_HEIGHT;
  setup.scene = true;
  setup.transparent = false;
  // The clear colour is forced opaque by setting its alpha byte.
  setup.background = static_cast<D3DCOLOR>(GetClearColor()) | 0xFF000000u;
  if (!g_offscreen.Create(setup)) {
    plat::MessageBox(nullptr, "スクリーンショットを作成できませんでした", CAPTION, plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  g_offscreen.Draw();
  g_drawn = true;
}

void SaveSceneShot() {
  if (!g_drawn) return;
  g_drawn = false;
  plat::RgbaImage image{SHOT_WIDTH, SHOT_HEIGHT, {}};
  const bool read = g_offscreen.Read(image.pixels);
  // The target is let go after each shot, so it holds no device memory between shots.
  g_offscreen.Release();
  const std::string path = FreePath(QuickSavePath(SceneShotFileName(plat::GetLocalTime())));
  // Preset so a failed read-back still reports a reason; a failed WritePng fills in its own.
  std::string error = "the picture cannot be read back";
  if (!read || !plat::WritePng(path, image, error)) {
    const std::string text = path + "を保存できませんでした\n(" + error + ")";
    plat::MessageBox(nullptr, text.c_str(), CAPTION, plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  const std::string text = path + "で保存しました";
  plat::MessageBox(nullptr, text.c_str(), CAPTION, plat::MB_OK | plat::MB_ICONINFORMATION);
}
