/*
 * Gathers what the editor holds into one JSON text and writes it, or a picture of the back buffer,
 * to disk. BuildStateDump opens a single top-level object and calls the Write helpers in turn.
 * Each helper appends one key and its value through the shared plat::JsonWriter, so the call order
 * is the key order of the dump. The helpers only read module state through getters and globals.
 * WriteStateDump and WriteScreenshot both end in WriteWholeFile, which checks the open, the write
 * and the close and fills the error text on failure.
 */
#include "shell/state_dump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <stb_image_write.h>

#include "diagnostics/debug_manager.h"
#include "diagnostics/debug_text.h"
#include "editor/effect_document.h"
#include "editor/undo_history.h"
#include "glfx/effect_format.h"
#include "glfx/look.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "particle/effect_instance.h"
#include "particle/emitter.h"
#include "particle/emitter_view.h"
#include "particle/particle.h"
#include "particle/preview.h"
#include "platform/automation/json_writer.h"
#include "platform/os/language.h"
#include "platform/os/system.h"
#include "frame/frame_cost.h"
#include "frame/loop_stats.h"
#include "frame/renderer.h"
#include "scene/mesh_field.h"
#include "scene/mesh_wall.h"
#include "scene/model.h"
#include "scene/sky_dome.h"
#include "shell/ui_dump.h"
#include "view/camera.h"
#include "view/kept_view.h"

namespace {

// Pairs the key written into the dump with the state id handed to the device's getter.
struct NamedState {
  const char* name;
  unsigned id;
};

// Render states read into "render_states", written in this array's order.
const NamedState RENDER_STATES[] = {
    {"D3DRS_ZENABLE", D3DRS_ZENABLE},
    {"D3DRS_FILLMODE", D3DRS_FILLMODE},
    {"D3DRS_ZWRITEENABLE", D3DRS_ZWRITEENABLE},
    {"D3DRS_ALPHATESTENABLE", D3DRS_ALPHATESTENABLE},
    {"D3DRS_SRCBLEND", D3DRS_SRCBLEND},
    {"D3DRS_DESTBLEND", D3DRS_DESTBLEND},
    {"D3DRS_CULLMODE", D3DRS_CULLMODE},
    {"D3DRS_ZFUNC", D3DRS_ZFUNC},
    {"D3DRS_ALPHAREF", D3DRS_ALPHAREF},
    {"D3DRS_ALPHAFUNC", D3DRS_ALPHAFUNC},
    {"D3DRS_ALPHABLENDENABLE", D3DRS_ALPHABLENDENABLE},
    {"D3DRS_SPECULARENABLE", D3DRS_SPECULARENABLE},
    {"D3DRS_LIGHTING", D3DRS_LIGHTING},
    {"D3DRS_AMBIENTMATERIALSOURCE", D3DRS_AMBIENTMATERIALSOURCE},
    {"D3DRS_BLENDOP", D3DRS_BLENDOP},
};
// Read from sampler 0 only; other samplers are not dumped.
const NamedState SAMPLER_STATES[] = {
    {"D3DSAMP_ADDRESSU", D3DSAMP_ADDRESSU},
    {"D3DSAMP_ADDRESSV", D3DSAMP_ADDRESSV},
    {"D3DSAMP_MAGFILTER", D3DSAMP_MAGFILTER},
    {"D3DSAMP_MINFILTER", D3DSAMP_MINFILTER},
};
// Read from texture stage 0 only.
const NamedState STAGE_STATES[] = {
    {"D3DTSS_COLOROP", D3DTSS_COLOROP},     {"D3DTSS_COLORARG1", D3DTSS_COLORARG1},
    {"D3DTSS_COLORARG2", D3DTSS_COLORARG2}, {"D3DTSS_ALPHAOP", D3DTSS_ALPHAOP},
    {"D3DTSS_ALPHAARG1", D3DTSS_ALPHAARG1}, {"D3DTSS_ALPHAARG2", D3DTSS_ALPHAARG2},
};

// Boolean states are written as 0 or 1.
bool IsFlag(unsigned id) {
  // Any nonzero value of these six counts as on, so a stored 5 for D3DRS_LIGHTING is written as 1.
  // Every other id, such as D3DRS_ALPHAREF, keeps its raw value.
  return id == D3DRS_ZWRITEENABLE || id == D3DRS_ALPHATESTENABLE || id == D3DRS_ALPHABLENDENABLE ||
         id == D3DRS_SPECULARENABLE || id == D3DRS_LIGHTING || id == D3DRS_ZENABLE;
}

// One JSON object of named device states, each read through `get`.
template <std::size_t N, class Get>
void WriteStates(plat::JsonWriter& json, const char* key, const NamedState (&states)[N], Get get) {
  // N is taken from the array type, so the loop covers every entry. The getter's result is widened
  // to long long, so a DWORD above the int range keeps its value.
  json.Key(key);
  json.BeginObject();
  for (const NamedState& s : states) {
    json.Key(s.name);
    json.Value(static_cast<long long>(get(s.id)));
  }
  json.EndObject();
}

void WriteDeviceStates(plat::JsonWriter& json, LPDIRECT3DDEVICE9 device) {
  // v starts at 0, so if the getter leaves it untouched the dump shows 0.
  WriteStates(json, "render_states", RENDER_STATES, [&](unsigned id) {
    DWORD v = 0;
    device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(id), &v);
    // Flag states are folded to 0 or 1 here, before the value reaches WriteStates.
    return IsFlag(id) ? (v != 0 ? 1u : 0u) : v;
  });
  WriteStates(json, "sampler_states", SAMPLER_STATES, [&](unsigned id) {
    DWORD v = 0;
    device->GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(id), &v);
    return v;
  });
  WriteStates(json, "texture_stage_states", STAGE_STATES, [&](unsigned id) {
    DWORD v = 0;
    device->GetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(id), &v);
    return v;
  });
}

// Writes a vector as a three-number array in x, y, z order.
void Vec(plat::JsonWriter& json, const char* key, const D3DXVECTOR3& v) {
  json.Key(key);
  json.BeginArray();
  json.Value(v.x);
  json.Value(v.y);
  json.Value(v.z);
  json.EndArray();
}

// Writes a color as a four-number array in r, g, b, a order.
void Color(plat::JsonWriter& json, const char* key, const D3DXCOLOR& c) {
  json.Key(key);
  json.BeginArray();
  json.Value(c.r);
  json.Value(c.g);
  json.Value(c.b);
  json.Value(c.a);
  json.EndArray();
}

// 16 floats, row by row.
void Matrix(plat::JsonWriter& json, const char* key, const D3DXMATRIX& m) {
  // Element m[r][c] lands at index r * 4 + c, so m[3][0] is the thirteenth number, at index 12.
  json.Key(key);
  json.BeginArray();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) json.Value(m.m[r][c]);
  json.EndArray();
}

// Writes one key and its value; T decides which JsonWriter::Value overload runs.
template <class T>
void Field(plat::JsonWriter& json, const char* key, T value) {
  json.Key(key);
  json.Value(value);
}

// A value the effect file's writer made, as it stands.
void Transcribe(plat::JsonWriter& json, const nlohmann::json& v) {
  // Copies a parsed value into the writer by recursing through objects and arrays. nlohmann::json
  // keeps object keys sorted, so they come out in alphabetical order rather than in the order of
  // the encoded text.
  switch (v.type()) {
    case nlohmann::json::value_t::object:
      json.BeginObject();
      for (const auto& [key, item] : v.items()) {
        json.Key(key);
        Transcribe(json, item);
      }
      json.EndObject();
      break;
    case nlohmann::json::value_t::array:
      json.BeginArray();
      for (const nlohmann::json& item : v) Transcribe(json, item);
      json.EndArray();
      break;
    case nlohmann::json::value_t::string: json.Value(v.get<std::string>()); break;
    case nlohmann::json::value_t::boolean: json.Value(v.get<bool>()); break;
    case nlohmann::json::value_t::number_integer: json.Value(v.get<long long>()); break;
    // Kept apart from signed integers so that a value above the long long range is written
    // unchanged.
    case nlohmann::json::value_t::number_unsigned: json.Value(v.get<unsigned long long>()); break;
    case nlohmann::json::value_t::number_float: json.Value(v.get<double>()); break;
    // Null and any other kind become a JSON null.
    default: json.Null(); break;
  }
}

// Writes every slot up to EMITTER_MAX, used or not, so a slot's position in "slots" equals its
// emitter index; "inUse" tells which slots are live.
void WriteEmitters(plat::JsonWriter& json) {
  json.Key("emitters");
  json.BeginObject();
  Field(json, "count", GetEmitterNum());
  Field(json, "edit_index", GetEditEmitterIndex());
  json.Key("slots");
  json.BeginArray();
  const EMITTER* pEmitter = GetEmitter();
  for (int i = 0; i < EMITTER_MAX; ++i) {
    const EMITTER& e = pEmitter[i];
    json.BeginObject();
    Vec(json, "center", e.center);
    Vec(json, "speed", e.speed);
    Vec(json, "velocity", e.velocity);
    Color(json, "color", e.color);
    Field(json, "radius", e.radius);
    Field(json, "theta", e.theta);
    Field(json, "theta_offset", e.theta_offset);
    Field(json, "phy", e.phy);
    Field(json, "phy_offset", e.phy_offset);
    Field(json, "life", e.life);
    Field(json, "textureIndex", e.textureIndex);
    // Cast so the flag is written as a number.
    Field(json, "inUse", static_cast<int>(e.inUse));
    Field(json, "name", GetEmitterShownName(i));
    Field(json, "hidden", IsEmitterHidden(i));
    Field(json, "solo", IsEmitterSolo(i));
    // Written as the effect file writes them; absent when the slot has none.
    const std::string extras = glfx::EncodeEmitterExtras(GetLiveEffect().aExtras[i]);
    // The test compares text, so a slot is skipped only when the encoder returns exactly "{}".
    // Otherwise the text is parsed back so it nests as an object rather than as one quoted string.
    if (extras != "{}") {
      json.Key("extras");
      Transcribe(json, nlohmann::json::parse(extras));
    }
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

// The global g_ values, as they stand at the moment of the dump.
void WriteGlobals(plat::JsonWriter& json) {
  json.Key("globals");
  json.BeginObject();
  Vec(json, "gravity", g_vecGravity);
  Vec(json, "ambient", g_vecAmbient);
  Vec(json, "rotation", g_vecRotation);
  Field(json, "add", g_bAdd);
  Field(json, "sub", g_bSub);
  Field(json, "auto_rotation", g_bAutoRotation);
  Field(json, "lighting", g_bLighting);
  json.EndObject();
}

void WritePreview(plat::JsonWriter& json) {
  json.Key("preview");
  json.BeginObject();
  Field(json, "paused", IsPreviewPaused());
  Field(json, "time_scale", GetPreviewTimeScale());
  json.EndObject();
}

// The status line's measures: live particles of the pool and the last second's mean costs.
void WriteStatus(plat::JsonWriter& json) {
  json.Key("status");
  json.BeginObject();
  // The same live count that "particles.live" shows further on, written beside the pool's
  // capacity.
  Field(json, "particles", GetLiveParticleCount());
  Field(json, "pool", GetParticleCapacity());
  json.Key("ms");
  json.BeginObject();
  const FrameCost& cost = GetFrameCost();
  // CostSpan values index cost.ms, one entry per measured span.
  Field(json, "simulate", cost.ms[static_cast<int>(CostSpan::Simulate)]);
  Field(json, "draw", cost.ms[static_cast<int>(CostSpan::Draw)]);
  Field(json, "frame", cost.ms[static_cast<int>(CostSpan::Frame)]);
  json.EndObject();
  json.EndObject();
}

// Only slots whose life is not 0 are written, each with its pool "index", so gaps stay visible.
// For example, live slots 0 and 7 give two objects, with index 0 and index 7.
void WriteParticles(plat::JsonWriter& json) {
  json.Key("particles");
  json.BeginObject();
  Field(json, "live", GetLiveParticleCount());
  json.Key("slots");
  json.BeginArray();
  // The pool is the effect's, which may be larger than the default.
  const PARTICLE* pool = GetParticlePool();
  const glfx::Instance& instance = GetLiveInstance();
  // The bound is the current capacity, asked again at each step rather than fixed in advance.
  for (int i = 0; i < GetParticleCapacity(); ++i) {
    const PARTICLE& p = pool[i];
    if (p.life == 0) continue;
    json.BeginObject();
    Field(json, "index", i);
    Vec(json, "rotation", p.rotation);
    Vec(json, "pos", p.pos);
    Vec(json, "speed", p.speed);
    Vec(json, "ambient", p.ambient);
    Vec(json, "velocity", p.velocity);
    Color(json, "color", p.color);
    Color(json, "colorStep", p.colorStep);
    Field(json, "radius", p.radius);
    Field(json, "theta", p.theta);
    Field(json, "phy", p.phy);
    Field(json, "life", p.life);
    Field(json, "textureIndex", p.textureIndex);
    Vec(json, "gravity", p.gravity);
    // How a particle of an emitter with a look is drawn, beside its own state.
    if (instance.HasLook(i)) {
      const glfx::ParticleLook look = instance.Look(i);
      Color(json, "drawn_color", look.color);
      Field(json, "drawn_radius", look.radius);
      Field(json, "angle", look.angle);
      Field(json, "frame", look.frame);
    }
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

void WriteTextures(plat::JsonWriter& json) {
  json.Key("textures");
  json.BeginArray();
  // A null name is written as an empty string, so the array keeps g_nTextureCount entries and each
  // position still matches its texture index.
  char** names = GetParticleTextureName();
  for (int i = 0; i < g_nTextureCount; ++i) json.Value(names[i] ? names[i] : "");
  json.EndArray();
}

// Draw calls of the last presented frame: as the modules made them, as
// recorded batches, and as sent to OpenGL.
void WriteDrawStats(plat::JsonWriter& json, LPDIRECT3DDEVICE9 device) {
  // Reads the stats the device keeps for its last presented frame; nothing is counted here.
  const GfxStats& stats = device->LastFrameStats();
  json.Key("draws");
  json.BeginObject();
  Field(json, "calls", stats.drawCalls);
  Field(json, "batches", stats.batches);
  Field(json, "backend", stats.backendDraws);
  json.EndObject();
}

void WriteCamera(plat::JsonWriter& json) {
  // One copy of the camera state, so every field and matrix below comes from the same moment.
  const CameraState c = GetCameraState();
  json.Key("camera");
  json.BeginObject();
  Vec(json, "eye", c.eye);
  Vec(json, "lookat", c.lookAt);
  Vec(json, "up", c.up);
  Field(json, "fov", c.fov);
  Field(json, "keyboard", c.keyboardControl);
  Matrix(json, "view", c.view);
  Matrix(json, "projection", c.projection);
  Matrix(json, "inverse_view", c.inverseView);
  json.EndObject();
}

void WriteGrid(plat::JsonWriter& json, const char* key, const scene::GridMesh& mesh) {
  json.Key(key);
  json.BeginObject();
  Vec(json, "corner", mesh.corner);
  Field(json, "rows", mesh.rows);
  Field(json, "columns", mesh.columns);
  Field(json, "block_size", mesh.blockSize);
  // A count is written only when its buffer exists; otherwise it is 0, whatever rows and columns
  // say.
  Field(json, "vertices", mesh.pVtxBuff ? mesh.VertexCount() : 0u);
  Field(json, "indices", mesh.pIdxBuff ? mesh.IndexCount() : 0u);
  Field(json, "textured", mesh.pTexture != nullptr);
  json.EndObject();
}

void WriteScene(plat::JsonWriter& json) {
  json.Key("scene");
  json.BeginObject();
  Color(json, "clear_color", GetClearColor());
  WriteGrid(json, "field", GetMeshField());
  WriteGrid(json, "wall", GetMeshWall());
  const SKY_DOME_PARAM dome = GetSkyDomeParam();
  json.Key("dome");
  json.BeginObject();
  Vec(json, "position", dome.position);
  Field(json, "divisions", dome.divisionCount);
  Field(json, "divisions2", dome.divisionCount2);
  Field(json, "radius", dome.radius);
  Field(json, "elevation", dome.elevation);
  Field(json, "azimuth", dome.azimuth);
  // The dome's counts follow the same rule: 0 when the matching buffer is missing.
  Field(json, "vertices", GetSkyDomeVertexBuffer() ? GetSkyDomeVertexCount() : 0u);
  Field(json, "indices", GetSkyDomeIndexBuffer() ? GetSkyDomeIndexCount() : 0u);
  json.EndObject();
  const ModelState model = GetModelState();
  json.Key("model");
  json.BeginObject();
  Vec(json, "position", model.position);
  Vec(json, "rotation", model.rotation);
  Vec(json, "scale", model.scale);
  Field(json, "scale_factor", model.scaleFactor);
  Field(json, "control", model.control);
  Field(json, "materials", model.materialCount);
  Matrix(json, "world", model.world);
  json.EndObject();
  json.EndObject();
}

// The debug text of the last drawn frame and debug manager 0's panel and curve.
void WriteDiagnostics(plat::JsonWriter& json) {
  json.Key("debug_text");
  json.BeginObject();
  json.Key("status");
  json.Value(GetDebugTextStatus());
  json.Key("textures");
  json.Value(GetDebugTextTextures());
  json.EndObject();
  json.Key("debug_manager");
  json.BeginObject();
  // Only manager 0 is detailed; "count" still tells how many managers exist.
  const int count = GetDebugManagerNum();
  json.Key("count");
  json.Value(count);
  if (count > 0) {
    const CDebugManager* manager = GetDebugManager(0);
    json.Key("pos");
    json.BeginArray();
    json.Value(manager->GetPos().x);
    json.Value(manager->GetPos().y);
    json.EndArray();
    json.Key("time_ms");
    json.Value(manager->GetTime());
    json.Key("graph");
    json.BeginArray();
    // Only the y value of each of the DEBUG_GRAPH_POINTS points is written; the x values are left
    // out.
    for (int i = 0; i < DEBUG_GRAPH_POINTS; ++i) json.Value(manager->GetGraph()[i].y);
    json.EndArray();
  }
  json.EndObject();
}

// What the keyboard and mouse tables hold this frame.
void WriteInput(plat::JsonWriter& json) {
  json.Key("input");
  json.BeginObject();
  json.Key("lost");
  json.Value(GetKeyboardLost());
  struct Table {
    const char* key;
    bool (*query)(int);
  };
  // Press, trigger and release share one shape, a key name and a query, so one loop writes all
  // three arrays.
  for (const Table& t : {Table{"keys_pressed", GetKeyboardPress}, Table{"keys_triggered", GetKeyboardTrigger},
                         Table{"keys_released", GetKeyboardRelease}}) {
    json.Key(t.key);
    json.BeginArray();
    for (int k = 0; k < plat::kKeyCodeCount; ++k) {
      if (!t.query(k)) continue;
      const char* name = plat::KeyCodeName(k);
      // A named key is written as "DIK_" plus its name. A code with no name falls back to its
      // number, so the arrays may mix strings and integers.
      if (name) json.Value(std::string("DIK_") + name);
      else json.Value(k);
    }
    json.EndArray();
  }
  json.Key("mouse");
  json.BeginObject();
  json.Key("x");
  json.Value(GetMouseX());
  json.Key("y");
  json.Value(GetMouseY());
  json.Key("move_x");
  json.Value(GetMouseMoveX());
  json.Key("move_y");
  json.Value(GetMouseMoveY());
  json.Key("wheel");
  json.Value(GetMouseWheel());
  json.Key("wheel_total");
  json.Value(GetMouseWheelTotal());
  json.Key("buttons_pressed");
  json.BeginArray();
  // Buttons 0 through 7 are asked; only the indices of those held down are listed.
  for (int b = 0; b < 8; ++b)
    if (GetMousePress(b)) json.Value(b);
  json.EndArray();
  json.EndObject();
  json.EndObject();
}

}  // namespace

// Builds the whole dump as one JSON object. The loop counts are read once here, so "frame" and
// "loop.steps" both come from loop.steps.
std::string BuildStateDump() {
  plat::JsonWriter json;
  json.BeginObject();
  const LoopCounts& loop = GetLoopCounts();
  json.Key("lang");
  json.Value(plat::LanguageCode());
  json.Key("frame");
  json.Value(static_cast<long long>(loop.steps));
  json.Key("fps");
  json.Value(GetFPS());
  WriteEmitters(json);
  WriteGlobals(json);
  WriteParticles(json);
  WritePreview(json);
  WriteStatus(json);
  WriteCamera(json);
  WriteTextures(json);
  WriteScene(json);
  // With no device, the keys "render_states", "sampler_states", "texture_stage_states" and "draws"
  // are left out of the dump rather than written as null.
  if (LPDIRECT3DDEVICE9 device = GetDevice()) {
    WriteDeviceStates(json, device);
    WriteDrawStats(json, device);
  }
  WriteDiagnostics(json);
  WriteInput(json);
  WriteMenuAndPanels(json);
  json.Key("effect");
  json.BeginObject();
  json.Key("path");
  json.Value(GetEffectPath());
  json.Key("changed");
  json.Value(IsEffectChanged());
  json.Key("status");
  json.Value(plat::StatusText());
  // The camera the effect keeps for exports, or null.
  json.Key("view");
  // Only eye, at and fov are written, and only when "kept" is set.
  if (const glfx::EffectView& view = GetKeptView(); view.kept) {
    json.BeginObject();
    Vec(json, "eye", view.eye);
    Vec(json, "at", view.at);
    Field(json, "fov", view.fov);
    json.EndObject();
  } else {
    json.Null();
  }
  json.EndObject();
  json.Key("messages");
  json.BeginArray();
  // Each message the platform layer has shown, with the answer it recorded.
  for (const plat::ShownMessage& m : plat::ShownMessages()) {
    json.BeginObject();
    json.Key("caption");
    json.Value(m.caption);
    json.Key("text");
    json.Value(m.text);
    json.Key("answer");
    json.Value(m.answer);
    json.EndObject();
  }
  json.EndArray();
  json.Key("cwd");
  json.Value(plat::GetCurrentDirectory());
  json.Key("loop");
  json.BeginObject();
  json.Key("steps");
  json.Value(static_cast<long long>(loop.steps));
  json.Key("passes");
  json.Value(static_cast<long long>(loop.passes));
  json.EndObject();
  // Last, after the loop's own "steps", which simple readers look for first.
  json.Key("undo");
  json.BeginObject();
  // Inside "undo", "steps" counts undo steps, not loop steps.
  json.Key("steps");
  json.Value(static_cast<long long>(UndoSteps()));
  json.Key("redo_steps");
  json.Value(static_cast<long long>(RedoSteps()));
  json.EndObject();
  json.EndObject();
  return json.str();
}

namespace {

// Writes `bytes` to `path`, checking the open, every write and the close (a
// full disk often shows only there), and says which file failed and why.
bool WriteWholeFile(const std::string& path, const void* bytes, std::size_t size, std::string& error) {
  // Opened in binary mode, so the bytes land on disk exactly as given.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  // A short write or a failed flush counts as not written; the flush makes buffered write errors
  // show up before the close.
  const bool written = std::fwrite(bytes, 1, size, f) == size && std::fflush(f) == 0;
  // errno is saved before fclose can change it, so a failed write reports its own cause.
  const int writeErrno = errno;
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    // A failed write reports the saved errno; when only the close failed, the close's errno is
    // used.
    error = "cannot write " + path + ": " + std::strerror(!written ? writeErrno : errno);
    return false;
  }
  return true;
}

// stb calls this with each piece of encoded data. Each piece is appended, so the vector ends up
// holding the whole PNG.
void AppendPng(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

// The full text is built before the file is opened. On failure, `error` holds the message and
// false is returned.
bool WriteStateDump(const std::string& path, std::string& error) {
  const std::string text = BuildStateDump();
  return WriteWholeFile(path, text.data(), text.size(), error);
}

bool WriteScreenshot(const std::string& path, std::string& error) {
  LPDIRECT3DDEVICE9 device = GetDevice();
  std::vector<std::uint8_t> rgba;
  UINT w = 0, h = 0;
  // A missing device and a failed readback give the same message.
  if (!device || !device->ReadBackBuffer(rgba, w, h)) {
    error = "no back buffer to save";
    return false;
  }
  // The back buffer's alpha is not part of the picture.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0, n = static_cast<std::size_t>(w) * h; i < n; ++i) {
    rgb[i * 3 + 0] = rgba[i * 4 + 0];
    rgb[i * 3 + 1] = rgba[i * 4 + 1];
    rgb[i * 3 + 2] = rgba[i * 4 + 2];
  }
  // Encoded in memory, so the file write itself is checked.
  std::vector<std::uint8_t> png;
  // The row stride is w * 3 bytes; stb returns 0 when it cannot encode.
  if (!stbi_write_png_to_func(AppendPng, &png, static_cast<int>(w), static_cast<int>(h), 3, rgb.data(),
                              static_cast<int>(w * 3))) {
    error = "cannot encode the screenshot for " + path;
    return false;
  }
  return WriteWholeFile(path, png.data(), png.size(), error);
}
