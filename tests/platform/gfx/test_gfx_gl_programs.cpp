// The specialised fragment programs and the draws that go without blending
// must give exactly the pictures of the generic program with blending as
// recorded: the same frames are drawn both ways and compared pixel by pixel.
#include <gtest/gtest.h>

#include "tests/support/full_pool.h"

#include <cstring>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "particle/emitter.h"
#include "particle/particle.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_gl.h"
#include "frame/renderer.h"
#include "tests/support/gl_context.h"
#include "view/camera.h"

namespace {

struct ScreenVtx {
  float x, y, z, rhw;
  D3DCOLOR col;
  float u, v;
};
struct LitVtx {
  float x, y, z, nx, ny, nz;
  D3DCOLOR col;
  float u, v;
};
struct LitPlainVtx {  // no diffuse colour: the device supplies white
  float x, y, z, nx, ny, nz;
  float u, v;
};
struct ColourVtx {  // no normal
  float x, y, z;
  D3DCOLOR col;
  float u, v;
};
constexpr DWORD FVF_SCREEN = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD FVF_LIT = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD FVF_LIT_PLAIN = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr DWORD FVF_COLOUR = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

constexpr int CELL = 32;
constexpr int COLUMNS = 1280 / CELL;

class GlProgramsTest : public ::testing::Test {
 protected:
  testsupport::OffscreenGl gl;
  GfxDevice* dev = nullptr;
  GlBackend* backend = nullptr;

  void SetUp() override {
    gl.Start();
    dev = gl.device();
    ASSERT_NE(dev, nullptr);
    backend = static_cast<GlBackend*>(dev->Backend());
    ASSERT_EQ(backend->Programs(), GlPrograms::Specialised);
  }
  void TearDown() override { gl.Stop(); }

  // Draws the frame `record` makes with each kind of program and expects the same pixels.
  void ExpectSamePictures(const std::function<void()>& record, std::uint32_t* unblended = nullptr) {
    backend->SetPrograms(GlPrograms::Specialised);
    record();
    const std::vector<std::uint8_t> ours = gl.PresentAndRead();
    if (unblended) *unblended = backend->UnblendedDraws();
    backend->SetPrograms(GlPrograms::Generic);
    record();
    const std::vector<std::uint8_t> reference = gl.PresentAndRead();
    EXPECT_EQ(backend->UnblendedDraws(), 0u);
    backend->SetPrograms(GlPrograms::Specialised);
    ASSERT_EQ(ours.size(), reference.size());
    int differing = 0;
    for (std::size_t i = 0; i < ours.size(); i += 4) {
      if (std::memcmp(&ours[i], &reference[i], 4) == 0) continue;
      if (++differing <= 5) {
        const std::size_t px = i / 4;
        ADD_FAILURE() << "pixel (" << px % 1280 << ", " << px / 1280 << ") is " << int(ours[i]) << ","
                      << int(ours[i + 1]) << "," << int(ours[i + 2]) << "," << int(ours[i + 3]) << " against "
                      << int(reference[i]) << "," << int(reference[i + 1]) << "," << int(reference[i + 2]) << ","
                      << int(reference[i + 3]) << " (cell " << (px % 1280) / CELL << ", " << (px / 1280) / CELL << ")";
      }
    }
    EXPECT_EQ(differing, 0);
  }

  GfxTexture* MakeTexture(D3DFORMAT format, UINT side, const std::function<std::uint32_t(UINT, UINT)>& argb) {
    GfxTexture* tex = nullptr;
    EXPECT_EQ(dev->CreateTexture(side, side, 1, 0, format, D3DPOOL_MANAGED, &tex, nullptr), S_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), S_OK);
    for (UINT y = 0; y < side; ++y)
      for (UINT x = 0; x < side; ++x) {
        const std::uint32_t c = argb(x, y);
        std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + (y * side + x) * 4, &c, 4);
      }
    tex->UnlockRect(0);
    return tex;
  }
};

// A grid of cells, each with its own fixed-function states: lighting,
// material sources and colours, every stage operation and argument the device
// accepts and some it does not, texture factor, alpha test functions, blend
// operations and factors, textures with and without alpha, a render target as
// a texture, screen-space vertices. The values that pick code paths are cycled
// so each comes up; colours and materials are drawn at random with a fixed
// seed. Few cells, since the rasteriser compiles every new state it meets.
TEST_F(GlProgramsTest, VariedFixedFunctionStatesDrawLikeTheGenericProgram) {
  std::mt19937 rng(20261216);
  auto unit = [&] { return static_cast<float>(rng() % 1001) / 1000.0f; };

  // Textures: opaque, opaque but for one texel, with alpha all over, with
  // alpha bytes the format ignores, and a render target drawn half transparent.
  std::vector<GfxTexture*> textures;
  textures.push_back(MakeTexture(D3DFMT_A8R8G8B8, 4, [](UINT x, UINT y) { return 0xFF000000u | (x * 60) << 16 | (y * 60) << 8 | 0x40; }));
  textures.push_back(MakeTexture(D3DFMT_A8R8G8B8, 4, [](UINT x, UINT y) { return x == 2 && y == 1 ? 0x00FF00FFu : 0xFF20C040u; }));
  textures.push_back(MakeTexture(D3DFMT_A8R8G8B8, 8, [](UINT x, UINT y) { return (x * 32u) << 24 | (y * 30u) << 16 | 0x8000u | (x * 20u); }));
  textures.push_back(MakeTexture(D3DFMT_X8R8G8B8, 4, [](UINT x, UINT y) { return (x * 40u) << 24 | 0x00C08000u | (y * 50u); }));
  GfxTexture* target = nullptr;
  ASSERT_EQ(dev->CreateTexture(CELL, CELL, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr), S_OK);
  textures.push_back(target);
  textures.push_back(nullptr);

  struct Cell {
    DWORD fvf;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> rs;
    std::vector<std::pair<D3DTEXTURESTAGESTATETYPE, DWORD>> tss;
    std::vector<std::pair<D3DSAMPLERSTATETYPE, DWORD>> ss;
    D3DMATERIAL9 material;
    D3DLIGHT9 light;
    BOOL lightOn;
    GfxTexture* texture;
    D3DCOLOR colours[4];
    D3DXVECTOR3 normals[4];
  };
  // Operations 1..7 and two numbers that name none (disabled); arguments
  // diffuse, current, texture, factor, and texture with modifier bits.
  const DWORD OPS[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  const DWORD ARGS[5] = {D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x12};
  const DWORD FVFS[4] = {FVF_SCREEN, FVF_LIT, FVF_LIT_PLAIN, FVF_COLOUR};
  struct Blend {
    DWORD on, op, src, dest;
  };
  const Blend BLENDS[8] = {{TRUE, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                           {TRUE, D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ZERO},
                           {TRUE, D3DBLENDOP_SUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                           {TRUE, D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                           {TRUE, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                           {TRUE, D3DBLENDOP_MIN, D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTALPHA},
                           {TRUE, D3DBLENDOP_MAX, D3DBLEND_INVSRCCOLOR, D3DBLEND_DESTALPHA},
                           {FALSE, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}};
  // Blends that copy an opaque source, and one that does not.
  const Blend PLAIN_BLENDS[5] = {{TRUE, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                                 {TRUE, D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ZERO},
                                 {TRUE, D3DBLENDOP_SUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                                 {TRUE, D3DBLENDOP_SUBTRACT, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA},
                                 {TRUE, D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}};
  const DWORD SOURCES[4] = {D3DMCS_MATERIAL, D3DMCS_COLOR1, D3DMCS_COLOR2, 0xFF0000FF};
  const DWORD REFS[4] = {0, 128, 255, 0x1FF};
  constexpr int CELLS = 120;
  std::vector<Cell> cells;
  for (int i = 0; i < CELLS; ++i) {
    Cell c{};
    c.fvf = FVFS[i % 4];
    const Blend& b = BLENDS[i % 8];
    // Every fourth cell a blend that may copy an opaque source, over what may be one.
    const bool plain = i % 4 == 1;
    c.rs = {
        {D3DRS_LIGHTING, i % 3 != 0},
        {D3DRS_SPECULARENABLE, i % 5 < 3},
        {D3DRS_COLORVERTEX, i % 7 != 0},
        {D3DRS_NORMALIZENORMALS, i % 2},
        {D3DRS_DIFFUSEMATERIALSOURCE, SOURCES[(i / 3) % 4]},
        {D3DRS_AMBIENTMATERIALSOURCE, SOURCES[(i / 2) % 4]},
        {D3DRS_SPECULARMATERIALSOURCE, SOURCES[(i / 5) % 4]},
        {D3DRS_EMISSIVEMATERIALSOURCE, SOURCES[(i / 7) % 4]},
        {D3DRS_AMBIENT, static_cast<DWORD>(rng())},
        {D3DRS_TEXTUREFACTOR, i % 2 ? 0xFF000000u | (rng() & 0xFFFFFF) : static_cast<DWORD>(rng())},
        {D3DRS_ALPHATESTENABLE, i % 3 == 2},
        {D3DRS_ALPHAFUNC, static_cast<DWORD>((i / 3) % 10)},
        {D3DRS_ALPHAREF, REFS[(i / 2) % 4]},
        {D3DRS_ALPHABLENDENABLE, plain ? TRUE : b.on},
        {D3DRS_BLENDOP, plain ? PLAIN_BLENDS[(i / 4) % 5].op : b.op},
        {D3DRS_SRCBLEND, plain ? PLAIN_BLENDS[(i / 4) % 5].src : b.src},
        {D3DRS_DESTBLEND, plain ? PLAIN_BLENDS[(i / 4) % 5].dest : b.dest},
        {D3DRS_FILLMODE, i == 7 ? D3DFILL_WIREFRAME : D3DFILL_SOLID},
        {D3DRS_CULLMODE, D3DCULL_NONE},
    };
    c.tss = {{D3DTSS_COLOROP, OPS[i % 9]},
             {D3DTSS_COLORARG1, ARGS[i % 5]},
             {D3DTSS_COLORARG2, ARGS[(i / 5) % 5]},
             {D3DTSS_ALPHAOP, plain ? D3DTOP_MODULATE : OPS[(i * 2 + 1) % 9]},
             {D3DTSS_ALPHAARG1, plain ? D3DTA_TEXTURE : ARGS[(i * 3 + 1) % 5]},
             {D3DTSS_ALPHAARG2, plain ? D3DTA_DIFFUSE : ARGS[(i / 9) % 5]}};
    c.ss = {{D3DSAMP_ADDRESSU, static_cast<DWORD>(1 + i % 5)},
            {D3DSAMP_ADDRESSV, static_cast<DWORD>(1 + (i / 5) % 5)},
            {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
            {D3DSAMP_MAGFILTER, i % 6 == 0 ? D3DTEXF_POINT : D3DTEXF_LINEAR}};
    auto colour = [&](float alpha) { return D3DCOLORVALUE{unit(), unit(), unit(), alpha}; };
    const float ALPHAS[4] = {1.0f, 0.5f, 1.5f, 0.0f};
    const float diffuseAlpha = plain ? (i % 16 == 13 ? 0.5f : 1.0f) : ALPHAS[i % 4];
    c.material = {colour(diffuseAlpha), colour(1), colour(1), colour(1), static_cast<float>(i % 3 * 10)};
    c.light.Type = D3DLIGHT_DIRECTIONAL;
    c.light.Diffuse = colour(1);
    c.light.Specular = colour(1);
    c.light.Ambient = colour(1);
    c.light.Direction = D3DXVECTOR3(unit() - 0.5f, unit() - 0.5f, unit());
    c.lightOn = i % 11 != 0;
    c.texture = textures[(i / 4) % textures.size()];
    const bool opaqueVertices = plain || i % 3 == 0;
    for (int v = 0; v < 4; ++v) {
      c.colours[v] = (opaqueVertices ? 0xFF000000u : static_cast<DWORD>(rng()) & 0xFF000000u) | (rng() & 0xFFFFFF);
      c.normals[v] = D3DXVECTOR3(unit() - 0.5f, unit() - 0.5f, -unit());
    }
    // One vertex short of opaque: blending still shows.
    if (plain && i % 8 == 5) c.colours[2] &= 0x80FFFFFFu;
    cells.push_back(c);
  }

  D3DXMATRIX identity;
  auto record = [&] {
    GfxSurface* back = nullptr;
    ASSERT_EQ(dev->GetRenderTarget(0, &back), S_OK);
    GfxSurface* targetSurface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &targetSurface), S_OK);
    dev->SetTransform(D3DTS_VIEW, &identity);
    dev->SetTransform(D3DTS_PROJECTION, &identity);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetTexture(0, nullptr);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev->SetFVF(FVF_SCREEN);
    dev->BeginScene();
    // The render target: a half-transparent gradient.
    dev->SetRenderTarget(0, targetSurface);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x40306090, 1.0f, 0);
    const ScreenVtx rt[4] = {{4, 4, 0.5f, 1, 0x80FF0000, 0, 0}, {28, 4, 0.5f, 1, 0xC000FF00, 1, 0},
                             {4, 28, 0.5f, 1, 0x200000FF, 0, 1}, {28, 28, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, rt, sizeof(ScreenVtx));
    dev->SetRenderTarget(0, back);
    // The background: colour and alpha vary across the picture.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x80404040, 1.0f, 0);
    const ScreenVtx bg[4] = {{0, 0, 0.9f, 1, 0x20FF8000, 0, 0}, {1280, 0, 0.9f, 1, 0xE00080FF, 1, 0},
                             {0, 720, 0.9f, 1, 0xA0FFFFFF, 0, 1}, {1280, 720, 0.9f, 1, 0x00000000, 1, 1}};
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, bg, sizeof(ScreenVtx));

    for (int i = 0; i < CELLS; ++i) {
      const Cell& c = cells[i];
      for (const auto& [state, value] : c.rs) dev->SetRenderState(state, value);
      for (const auto& [state, value] : c.tss) dev->SetTextureStageState(0, state, value);
      for (const auto& [state, value] : c.ss) dev->SetSamplerState(0, state, value);
      dev->SetMaterial(&c.material);
      dev->SetLight(0, &c.light);
      dev->LightEnable(0, c.lightOn);
      dev->SetTexture(0, c.texture);
      dev->SetFVF(c.fvf);
      // The cell's square, 2 pixels in from its edges, with texture coordinates past 0..1 for the address modes.
      const float x0 = static_cast<float>((i % COLUMNS) * CELL + 2), y0 = static_cast<float>((i / COLUMNS) * CELL + 2);
      const float xs[4] = {x0, x0 + CELL - 4, x0, x0 + CELL - 4}, ys[4] = {y0, y0, y0 + CELL - 4, y0 + CELL - 4};
      const float us[4] = {-0.5f, 1.5f, -0.5f, 1.5f}, vs[4] = {-0.5f, -0.5f, 1.5f, 1.5f};
      auto clipX = [](float x) { return x / 640.0f - 1.0f; };
      auto clipY = [](float y) { return 1.0f - y / 360.0f; };
      if (c.fvf == FVF_SCREEN) {
        ScreenVtx q[4];
        for (int v = 0; v < 4; ++v) q[v] = {xs[v], ys[v], 0.5f, 1, c.colours[v], us[v], vs[v]};
        dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof q[0]);
      } else if (c.fvf == FVF_LIT) {
        LitVtx q[4];
        for (int v = 0; v < 4; ++v)
          q[v] = {clipX(xs[v]), clipY(ys[v]), 0.5f, c.normals[v].x, c.normals[v].y, c.normals[v].z, c.colours[v], us[v], vs[v]};
        dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof q[0]);
      } else if (c.fvf == FVF_LIT_PLAIN) {
        LitPlainVtx q[4];
        for (int v = 0; v < 4; ++v)
          q[v] = {clipX(xs[v]), clipY(ys[v]), 0.5f, c.normals[v].x, c.normals[v].y, c.normals[v].z, us[v], vs[v]};
        dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof q[0]);
      } else {
        ColourVtx q[4];
        for (int v = 0; v < 4; ++v) q[v] = {clipX(xs[v]), clipY(ys[v]), 0.5f, c.colours[v], us[v], vs[v]};
        dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof q[0]);
      }
    }
    dev->EndScene();
    dev->SetTexture(0, nullptr);
    targetSurface->Release();
    back->Release();
  };
  std::uint32_t unblended = 0;
  ExpectSamePictures(record, &unblended);
  // Both kinds of work were done: many programs, and draws without blending.
  EXPECT_GT(backend->SpecialisedProgramCount(), 40u);
  EXPECT_GT(unblended, 5u);
  for (GfxTexture* t : textures) SafeRelease(t);
}

// The editor's own heaviest picture, a full pool of 4,096 particles over four
// textures, added and then taken away.
TEST_F(GlProgramsTest, FullParticlePoolDrawsLikeTheGenericProgram) {
  testsupport::FillParticlePool(dev);
  ASSERT_GT(GetLiveParticleCount(), 4000);
  for (bool subtract : {false, true}) {
    SetParticleAdd(!subtract);
    SetParticleSub(subtract);
    ExpectSamePictures([&] {
      dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(0, 192, 192, 192), 1.0f, 0);
      dev->BeginScene();
      DrawParticle();
      dev->EndScene();
    });
  }
  SetParticleAdd(true);
  SetParticleSub(false);
  UninitParticle();
  UninitEmitter();
  SetDeviceForTesting(nullptr);
}

}  // namespace
