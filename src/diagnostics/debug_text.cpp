/*
 * Builds and draws the debug overlay. Each DrawDebugText rebuilds two texts from other modules'
 * current state: the status block, from the edited emitter and the global particle vectors, and
 * the list of particle texture names. It then draws both with one font across a 1280 x 720
 * rectangle, the status on the left and the list right-aligned. The texts stay in file-level
 * buffers that the two getters return. InitDebugText must run before drawing, and UninitDebugText
 * releases what it made.
 */
#include "diagnostics/debug_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "diagnostics/vertex_2d.h"
#include "input/mouse.h"
#include "particle/emitter.h"
#include "particle/particle.h"
#include "platform/draw/font.h"
#include "platform/draw/gfxutil.h"
#include "platform/os/os.h"
#include "frame/loop_stats.h"
#include "frame/renderer.h"

namespace {

constexpr const char* WINDOW_NAME = "Glimmerloom ver1.01";
constexpr const char* FADE_TEXTURE_FILE = "data/TEXTURE/fade000.png";

// The status block. Its tabs are drawn one blank wide, which lines up the
// colons of the emitter's parameter labels.
constexpr char STATUS_FORMAT[] =
    "\n [ %s ] \n\t\t ALL PROCESS FPS : %d \n\t\t ------------------------ \n\t\t EMITTER NUMBER : %d / %d "
    "\n\t\t EDIT EMITTER : [ %d ] \n\t\t ------------------------ \n\t\t MOUSE X:%d Y:%d Z:%d "
    "\n\t\t ------------------------ \n\t\t \n\t\t EMIITER [ EDIT : %d ] < > \n\t\t operation :[ <,> ] ChangeIndex "
    "\n\t\t \n\t\t center   : x;%f y:%f z:%f \n\t\t speed\t   : x;%f y:%f z:%f \n\t\t velocity : x;%f y:%f z:%f "
    "\n\t\t color\t   : r;%f g:%f b:%f a:%f \n\t\t radius\t  : r = %f \n\t\t theta\t   : %d \n\t\t  ->offset: %d "
    "\n\t\t phy      : %d \n\t\t  ->offset: %d \n\t\t life     : %d \n\t\t textureIndex : %d \n\t\t "
    "\n\t\t gravity  : x;%f y:%f z:%f \n\t\t amibent  : x;%f y:%f z:%f \n\t\t rotation : x;%f y:%f z:%f \n\t\t ";
// The build fails if the format text changes length, so an edit to the status block cannot go
// unnoticed.
static_assert(sizeof STATUS_FORMAT - 1 == 631);

constexpr char TEXTURE_HEADER[] = " \n\n\n LOAD TEXTURE  >>>>>>>>>>\n\t\t\t\t\t\t\t      ------------------------ ";
static_assert(sizeof TEXTURE_HEADER - 1 == 68);

// These are made by InitDebugText and released by UninitDebugText, and they stay null when
// creation fails; each user checks for null.
LPD3DXFONT g_pDebugFont = nullptr;
LPDIRECT3DVERTEXBUFFER9 g_pDebugVtxBuffer = nullptr;
LPDIRECT3DTEXTURE9 g_pDebugTexture = nullptr;

// The two blocks of the last draw, kept for the state dump.
char g_str[DEBUG_TEXT_MAX];
char g_texString[DEBUG_TEXT_MAX];

// The cast to double is explicit for the %f arguments; a float passed through "..." would be
// promoted to double anyway.
double D(float f) { return static_cast<double>(f); }

}  // namespace

// The caller's buffer gets at most size - 1 characters and a terminator; a status longer than that
// is cut by snprintf.
void ComposeDebugStatus(char* str, std::size_t size) {
  const int nEdit = GetEditEmitterIndex();
  const EMITTER& e = GetEmitter()[nEdit];
  // The arguments follow the format's conversions one for one, and the edit index appears twice:
  // once for EDIT EMITTER and once in the emitter header.
  std::snprintf(str, size, STATUS_FORMAT, WINDOW_NAME, GetFPS(), GetEmitterNum(), EMITTER_MAX, nEdit, GetMouseX(),
                GetMouseY(), GetMouseWheel(), nEdit, D(e.center.x), D(e.center.y), D(e.center.z), D(e.speed.x),
                D(e.speed.y), D(e.speed.z), D(e.velocity.x), D(e.velocity.y), D(e.velocity.z), D(e.color.r),
                D(e.color.g), D(e.color.b), D(e.color.a), D(e.radius), e.theta, e.theta_offset, e.phy, e.phy_offset,
                e.life, e.textureIndex, D(g_vecGravity.x), D(g_vecGravity.y), D(g_vecGravity.z), D(g_vecAmbient.x),
                D(g_vecAmbient.y), D(g_vecAmbient.z), D(g_vecRotation.x), D(g_vecRotation.y), D(g_vecRotation.z));
}

// For example, with size 100 the 68-character header leaves length 68. "\nindex[0] : a" (13
// characters) takes it to 81 and "\nindex[1] : bb" (14) to 95. The next 13-character line does not
// fit in the 5 bytes left, so the function returns 2.
int ComposeDebugTextureList(char* texString, std::size_t size, char* const* names, int count) {
  // With an empty buffer nothing is written, not even a terminator.
  if (size == 0) return 0;
  // Zeroing the whole buffer first leaves it terminated after the header, even when no line is
  // added.
  std::memset(texString, 0, size);
  // A buffer shorter than the header gets the header cut, with room kept for the terminator.
  std::size_t length = std::min(sizeof TEXTURE_HEADER - 1, size - 1);
  std::memcpy(texString, TEXTURE_HEADER, length);
  int listed = 0;
  for (int i = 0; i < count; ++i) {
    // Appending the line is the same as formatting "%s\nindex[%d] : %s" over the text so far.
    const char* name = names && names[i] ? names[i] : "";
    const int n = std::snprintf(texString + length, size - length, "\nindex[%d] : %s", i, name);
    // A result at or past the space left means snprintf cut the line.
    if (n < 0 || static_cast<std::size_t>(n) >= size - length) {
      // The next line does not fit: the list stops before it.
      texString[length] = '\0';
      break;
    }
    length += static_cast<std::size_t>(n);
    ++listed;
  }
  return listed;
}

// Only a missing device fails early. Buffer and texture failures show a box and leave null, and
// the result is that of the font creation.
HRESULT InitDebugText() {
  LPDIRECT3DDEVICE9 pDevice = GetDevice();
  if (pDevice == nullptr) return E_FAIL;

  if (FAILED(pDevice->CreateVertexBuffer(sizeof(VERTEX_2D) * 4, D3DUSAGE_WRITEONLY, FVF_VERTEX_2D, D3DPOOL_MANAGED,
                                         &g_pDebugVtxBuffer, nullptr))) {
    g_pDebugVtxBuffer = nullptr;
    plat::MessageBox(nullptr, "バッファへの書き込みに失敗しました!!", " DEBUG VTXBUF ERROR !!", plat::MB_OK);
  } else {
    VERTEX_2D* pVtx = nullptr;
    if (SUCCEEDED(g_pDebugVtxBuffer->Lock(0, 0, reinterpret_cast<void**>(&pVtx), 0))) {
      // A 10-pixel square in the top-left corner; nothing draws it.
      const D3DCOLOR grey = static_cast<D3DCOLOR>(D3DXCOLOR(0.75f, 0.75f, 0.75f, 1.0f));
      const D3DXVECTOR3 pos[4] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
      const D3DXVECTOR2 tex[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
      for (int k = 0; k < 4; ++k) {
        pVtx[k].pos = pos[k];
        pVtx[k].rhw = 1.0f;
        pVtx[k].col = grey;
        pVtx[k].tex = tex[k];
      }
      g_pDebugVtxBuffer->Unlock();
    }
  }

  if (FAILED(D3DXCreateTextureFromFileA(pDevice, FADE_TEXTURE_FILE, &g_pDebugTexture))) {
    g_pDebugTexture = nullptr;
    plat::MessageBox(nullptr, "DEBUGテクスチャファイルの読み込みに失敗しました!", "TEXTURE LOAD ERROR!!",
                     plat::MB_ICONWARNING);
  }

  // The font is 18 pixels high, uses the Shift-JIS character set and the face "terminal"; its
  // creation result becomes InitDebugText's result.
  return D3DXCreateFontA(pDevice, 18, 0, FW_DONTCARE, 0, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                         DEFAULT_QUALITY, 0, "terminal", &g_pDebugFont);
}

void UninitDebugText() {
  SafeRelease(g_pDebugTexture);
  SafeRelease(g_pDebugVtxBuffer);
  SafeRelease(g_pDebugFont);
  // Cleared so the getters read empty texts again, as they do before the first draw.
  g_str[0] = '\0';
  g_texString[0] = '\0';
}

void UpdateDebugText() {
  if (g_pDebugVtxBuffer == nullptr) return;
  VERTEX_2D* pVtx = nullptr;
  // The vertices set in InitDebugText are left unchanged; the lock is taken and given back with
  // nothing written.
  if (SUCCEEDED(g_pDebugVtxBuffer->Lock(0, 0, reinterpret_cast<void**>(&pVtx), 0))) g_pDebugVtxBuffer->Unlock();
}

void DrawDebugText() {
  RECT rect{0, 0, 1280, 720};
  // Both texts are composed even when there is no font, so the getters still see this frame's
  // state.
  ComposeDebugStatus(g_str, sizeof g_str);
  if (g_pDebugFont != nullptr) g_pDebugFont->DrawTextA(nullptr, g_str, -1, &rect, DT_LEFT | DT_TOP, DEBUG_TEXT_COLOR);
  ComposeDebugTextureList(g_texString, sizeof g_texString, GetParticleTextureName(), g_nTextureCount);
  if (g_pDebugFont != nullptr) g_pDebugFont->DrawTextA(nullptr, g_texString, -1, &rect, DT_RIGHT | DT_TOP, DEBUG_TEXT_COLOR);
}

// Pointers into static buffers that the next DrawDebugText overwrites.
const char* GetDebugTextStatus() { return g_str; }
const char* GetDebugTextTextures() { return g_texString; }
