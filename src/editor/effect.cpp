/*
 * Moves the whole editable effect between the live editor state and an EFFECT value. CaptureEffect
 * copies the emitter records, extras and names, the particle switches and vectors, the dome, field
 * and wall grids, the clear colour, the kept view and the texture table, writing each texture path
 * relative to the effect's folder. SameEffect compares two captures, floats by their bytes.
 * ApplyEffect first finds and checks every texture without changing anything, then appends missing
 * textures, remaps emitter texture indices, writes everything back and raises every panel's
 * refresh flag. RestoreEffect trims the texture table to a matching prefix, applies, and makes the
 * running state follow emitters that swapped slots.
 */
#include "editor/effect.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "particle/effect_instance.h"
#include "particle/emitter.h"
#include "particle/emitter_view.h"
#include "particle/particle.h"
#include "platform/draw/gfxutil.h"
#include "platform/draw/image.h"
#include "platform/os/system.h"
#include "frame/panel_refresh.h"
#include "frame/renderer.h"
#include "scene/mesh_field.h"
#include "scene/mesh_wall.h"
#include "scene/sky_dome.h"
#include "view/kept_view.h"

namespace {

namespace fs = std::filesystem;

// The base folder for relative texture paths, both when writing them and when looking them up.
fs::path FolderOf(const std::string& effectPath) {
  return fs::path(plat::AbsolutePath(effectPath)).parent_path();
}

// The four values that define a grid mesh, in the order EFFECT_GRID stores them.
EFFECT_GRID GridOf(const scene::GridMesh& mesh) {
  return {mesh.corner, mesh.rows, mesh.columns, mesh.blockSize};
}

// Where a texture of the file is: its file (from the effect's folder), else
// its name (from the working folder). Empty when neither is there.
std::string Locate(const EFFECT_TEXTURE& t, const fs::path& folder) {
  // The error_code overloads make a missing or inaccessible path test false instead of throwing.
  std::error_code ec;
  fs::path file(t.file);
  // An absolute texture path is used as it stands; only a relative one is joined to the effect's
  // folder.
  if (file.is_relative()) file = folder / file;
  if (fs::is_regular_file(file, ec)) return fs::weakly_canonical(file, ec).string();
  const fs::path byName(plat::AbsolutePath(FilePathFromName(t.name.c_str())));
  if (fs::is_regular_file(byName, ec)) return fs::weakly_canonical(byName, ec).string();
  return {};
}

// If canonicalising fails, the raw path is returned, so it can still be compared as plain text.
std::string Canonical(const std::string& path) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

// The texture table's entries by the file each was loaded from, looked up
// without asking the file system again for every texture of an effect.
class TableIndex {
 public:
  // One canonical path per table entry, in table order, so position j in canonical_ is texture
  // index j.
  TableIndex() {
    for (int j = 0; j < g_nTextureCount; ++j) canonical_.push_back(Canonical(GetParticleTextureSource(j)));
  }
  // The entry loaded from this file, -1 for none.
  int Of(const std::string& path) const {
    // A linear search from the start, so when the same file occurs twice the lower index wins.
    for (std::size_t j = 0; j < canonical_.size(); ++j)
      if (canonical_[j] == path) return static_cast<int>(j);
    return -1;
  }
  // Must follow each AddParticleTexture call, so the new path sits at the index the table gave it.
  void Added(const std::string& path) { canonical_.push_back(path); }

 private:
  std::vector<std::string> canonical_;
};

}  // namespace

// Texture files are written relative to the effect's folder: with folder C:/fx, a source
// C:/fx/tex/a.png is stored as "tex/a.png", with '/' separators from generic_string.
EFFECT CaptureEffect(const std::string& effectPath) {
  EFFECT e;
  const EMITTER* pEmitter = GetEmitter();
  for (int i = 0; i < EMITTER_MAX; ++i) e.aEmitter[i] = pEmitter[i];
  const glfx::Effect& live = GetLiveEffect();
  for (int i = 0; i < EMITTER_MAX; ++i) e.aExtras[i] = live.aExtras[i];
  for (int i = 0; i < EMITTER_MAX; ++i) e.aName[i] = GetEmitterName(i);
  e.particleMax = live.particleMax;
  e.nEmitterNum = GetEmitterNum();
  e.nEditIndex = GetEditEmitterIndex();
  e.gravity = g_vecGravity;
  e.ambient = g_vecAmbient;
  e.rotation = g_vecRotation;
  e.bAdd = g_bAdd;
  e.bSub = g_bSub;
  e.bAutoRotation = g_bAutoRotation;
  e.bLighting = g_bLighting;
  const SKY_DOME_PARAM dome = GetSkyDomeParam();
  e.domePosition = dome.position;
  e.domeRadius = dome.radius;
  e.domeDivisions = dome.divisionCount;
  e.field = GridOf(GetMeshField());
  e.wall = GridOf(GetMeshWall());
  e.clearColor = GetClearColor();
  e.view = GetKeptView();
  const fs::path folder = FolderOf(effectPath);
  for (int i = 0; i < g_nTextureCount; ++i) {
    const fs::path source(GetParticleTextureSource(i));
    const fs::path relative = source.lexically_relative(folder);
    EFFECT_TEXTURE t;
    // lexically_relative returns an empty path when no relative path can be formed, and the source
    // is then kept as it is.
    t.file = (relative.empty() ? source : relative).generic_string();
    t.name = g_apTextureName[i] ? g_apTextureName[i] : "";
    // A texture with no stored name falls back to its file name, so every entry has a name to
    // search by.
    if (t.name.empty()) t.name = source.filename().string();
    e.textures.push_back(std::move(t));
  }
  return e;
}

namespace {
// memcmp compares the object bytes, so floats match by bit pattern: 0.0 and -0.0 differ, and two
// identical NaNs match.
bool SameBytes(const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameGrid(const EFFECT_GRID& a, const EFFECT_GRID& b) {
  return SameBytes(a.corner, b.corner) && a.rows == b.rows && a.columns == b.columns && SameBytes(a.blockSize, b.blockSize);
}
bool SameView(const glfx::EffectView& a, const glfx::EffectView& b) {
  // The eye, target and fov count only when the view is kept; two unkept views are equal whatever
  // those fields hold.
  return a.kept == b.kept && (!a.kept || (SameBytes(a.eye, b.eye) && SameBytes(a.at, b.at) && SameBytes(a.fov, b.fov)));
}
}  // namespace

bool SameEffect(const EFFECT& a, const EFFECT& b) {
  // The cheap whole-array and count checks run first; textures are compared last, by file and name
  // at each position.
  if (!SameBytes(a.aEmitter, b.aEmitter) || a.nEmitterNum != b.nEmitterNum || a.nEditIndex != b.nEditIndex) return false;
  for (int i = 0; i < EMITTER_MAX; ++i)
    if (!(a.aExtras[i] == b.aExtras[i]) || a.aName[i] != b.aName[i]) return false;
  if (a.particleMax != b.particleMax || !SameView(a.view, b.view)) return false;
  if (!SameBytes(a.gravity, b.gravity) || !SameBytes(a.ambient, b.ambient) || !SameBytes(a.rotation, b.rotation))
    return false;
  if (a.bAdd != b.bAdd || a.bSub != b.bSub || a.bAutoRotation != b.bAutoRotation || a.bLighting != b.bLighting)
    return false;
  if (!SameBytes(a.domePosition, b.domePosition) || !SameBytes(a.domeRadius, b.domeRadius) ||
      a.domeDivisions != b.domeDivisions || !SameGrid(a.field, b.field) || !SameGrid(a.wall, b.wall) ||
      !SameBytes(a.clearColor, b.clearColor) || a.textures.size() != b.textures.size())
    return false;
  for (std::size_t i = 0; i < a.textures.size(); ++i)
    if (a.textures[i].file != b.textures[i].file || a.textures[i].name != b.textures[i].name) return false;
  return true;
}

namespace {

// Two slots whose emitters (records and extras) were exchanged by the step
// just undone or redone, a move in the emitter list: the running particles,
// clocks, streams and views go with their emitters again.
void FollowExchangedSlots(const EMITTER (&before)[EMITTER_MAX], const glfx::EmitterExtras (&extrasBefore)[EMITTER_MAX]) {
  // For each slot that differs from its snapshot, it searches later slots for an exact exchange:
  // both records and both extras must match crosswise. Only then do the live particles and the
  // emitter views swap, so a plain edit of one slot moves nothing.
  const EMITTER* now = GetEmitter();
  const glfx::EmitterExtras* extrasNow = GetLiveEffect().aExtras;
  for (int a = 0; a < EMITTER_MAX; ++a) {
    if (SameBytes(now[a], before[a]) && extrasNow[a] == extrasBefore[a]) continue;
    for (int b = a + 1; b < EMITTER_MAX; ++b) {
      if (SameBytes(now[a], before[b]) && SameBytes(now[b], before[a]) && extrasNow[a] == extrasBefore[b] &&
          extrasNow[b] == extrasBefore[a]) {
        GetLiveInstance().SwapSlots(a, b);
        SwapEmitterViews(a, b);
        break;
      }
    }
  }
}

}  // namespace

bool RestoreEffect(const EFFECT& captured, std::string& error) {
  const int count = static_cast<int>(captured.textures.size());
  // The table counts as a prefix when it has at least as many entries and each captured file
  // equals the table's source at the same index. For example, 3 captured entries against a table
  // of 5 whose first 3 match truncate the table to 3. A table of 2 is no prefix, and ApplyEffect
  // adds what is missing instead.
  bool prefix = count <= g_nTextureCount;
  for (int i = 0; prefix && i < count; ++i)
    prefix = captured.textures[static_cast<std::size_t>(i)].file == GetParticleTextureSource(i);
  // Entries added since go first, so the captured indices name the same textures again.
  if (prefix) TruncateParticleTextures(count);
  // The snapshots are taken before ApplyEffect overwrites the emitters, so exchanged slots can be
  // recognised afterwards.
  EMITTER before[EMITTER_MAX];
  glfx::EmitterExtras extrasBefore[EMITTER_MAX];
  for (int i = 0; i < EMITTER_MAX; ++i) {
    before[i] = GetEmitter()[i];
    extrasBefore[i] = GetLiveEffect().aExtras[i];
  }
  // An empty path resolves relative files without the effect's folder and leaves the camera where
  // it is.
  if (!ApplyEffect(captured, "", error)) return false;
  FollowExchangedSlots(before, extrasBefore);
  ForgetFreedEmitterViews();
  return true;
}

// The first phase only checks: each texture must be located, and any file not already in the table
// must load as an image. The loaded image is thrown away. Any failure returns here, before the
// table or an emitter changes.
bool ApplyEffect(const EFFECT& effect, const std::string& effectPath, std::string& error) {
  // Every texture found and readable before anything changes.
  const fs::path folder = FolderOf(effectPath);
  TableIndex table;
  std::vector<std::string> located;
  for (std::size_t i = 0; i < effect.textures.size(); ++i) {
    const EFFECT_TEXTURE& t = effect.textures[i];
    const std::string where = "textures[" + std::to_string(i) + "]";
    std::string path = Locate(t, folder);
    if (path.empty()) {
      error = where + ": neither \"" + t.file + "\" beside the effect nor \"" + t.name + "\" is found";
      return false;
    }
    if (table.Of(path) < 0) {
      plat::Image image;
      std::string why;
      if (!plat::LoadImageFile(path, image, why)) {
        error = where + ": " + path + " is no readable image (" + why + ")";
        return false;
      }
    }
    located.push_back(std::move(path));
  }
  int missing = 0;
  for (const std::string& path : located) missing += table.Of(path) < 0 ? 1 : 0;
  // The room check comes before the first add, so a full table refuses the whole effect instead of
  // half applying it.
  if (g_nTextureCount + missing > TEXTURE_MAX) {
    error = "textures: the table has no room for " + std::to_string(missing) + " more";
    return false;
  }

  // Where each of the file's textures is in the table, adding what is missing.
  std::vector<int> index(located.size(), 0);
  for (std::size_t i = 0; i < located.size(); ++i) {
    int found = table.Of(located[i]);
    if (found < 0) {
      AddParticleTexture(located[i].c_str());
      // AddParticleTexture appends, so the new entry's index is the count minus one, and
      // table.Added lets a later duplicate reuse it.
      found = g_nTextureCount - 1;
      table.Added(located[i]);
    }
    index[i] = found;
  }

  EMITTER* pEmitter = GetEmitter();
  for (int i = 0; i < EMITTER_MAX; ++i) {
    pEmitter[i] = effect.aEmitter[i];
    const int t = effect.aEmitter[i].textureIndex;
    // A texture index outside the file's list, -1 for instance, is copied unchanged.
    if (t >= 0 && t < static_cast<int>(index.size())) pEmitter[i].textureIndex = index[t];
  }
  glfx::Effect& live = GetLiveEffect();
  for (int i = 0; i < EMITTER_MAX; ++i) live.aExtras[i] = effect.aExtras[i];
  for (int i = 0; i < EMITTER_MAX; ++i) SetEmitterName(i, effect.aName[i]);
  ForgetFreedEmitterViews();
  live.particleMax = effect.particleMax;
  SetParticleCapacity(effect.particleMax);
  SetEmitterNum(effect.nEmitterNum);
  SetEditEmitterIndex(effect.nEditIndex);
  g_vecGravity = effect.gravity;
  g_vecAmbient = effect.ambient;
  g_vecRotation = effect.rotation;
  SetParticleAdd(effect.bAdd);
  SetParticleSub(effect.bSub);
  SetParticleAutoRotation(effect.bAutoRotation);
  SetParticleLighting(effect.bLighting);
  // Meshes are rebuilt only when they change (an undo of an emitter's value leaves them be).
  const SKY_DOME_PARAM dome = GetSkyDomeParam();
  // Mesh values are compared by bytes, so only a real change triggers a rebuild.
  if (!SameBytes(dome.position, effect.domePosition) || !SameBytes(dome.radius, effect.domeRadius) ||
      dome.divisionCount != effect.domeDivisions)
    RebuildSkyDomeAt(effect.domePosition, effect.domeRadius, effect.domeDivisions);
  if (!SameGrid(GridOf(GetMeshField()), effect.field))
    RebuildMeshFieldGrid(effect.field.corner, effect.field.rows, effect.field.columns, effect.field.blockSize);
  if (!SameGrid(GridOf(GetMeshWall()), effect.wall))
    RebuildMeshWallGrid(effect.wall.corner, effect.wall.rows, effect.wall.columns, effect.wall.blockSize);
  SetClearColor(effect.clearColor);
  // An effect opened with a view of its own is seen from it; an undone step only changes what is kept.
  SetKeptView(effect.view);
  // The camera moves only when an effect comes from a file; an in-memory restore only replaces the
  // kept view.
  if (!effectPath.empty()) PlaceCameraAtKeptView();
  SetEmitterPanelRefresh(true);
  SetParticlePanelRefresh(true);
  SetDomePanelRefresh(true);
  SetFieldPanelRefresh(true);
  SetWallPanelRefresh(true);
  SetClearColorPanelRefresh(true);
  return true;
}
