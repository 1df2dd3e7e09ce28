#include "diagnostics/debug_manager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "diagnostics/vertex_2d.h"
#include "input/mouse.h"
#include "platform/draw/gfxutil.h"
#include "platform/os/os.h"
#include "frame/renderer.h"

namespace {

constexpr const char* LOG_FILE_NAME = "data\\log.txt";
constexpr const char* BG_TEXTURE_FILE = "data/TEXTURE/background.jpg";
constexpr float PANEL_HALF_WIDTH = 192.0f;
// Half the panel's height: the single-precision number next above 108.
constexpr double PANEL_HALF_HEIGHT = 108.00000762939453;
constexpr D3DCOLOR PANEL_COLOR = 0x64C0C0F4;
constexpr D3DCOLOR GRAPH_CLEAR_COLOR = 0x00C0C0C0;
constexpr D3DCOLOR GRAPH_LINE_COLOR = 0xFFFF0000;
constexpr float GRAPH_LINE_WIDTH = 5.0f;
constexpr UINT GRAPH_WIDTH = 1280;
constexpr UINT GRAPH_HEIGHT = 720;
constexpr float GRAPH_STEP_X = 5.0f;
constexpr float GRAPH_ZERO_Y = 360.0f;
constexpr const char* NO_COUNTER_TEXT = " OSが機能をサポートしていないため計測が出来ませんでした。";

std::vector<CDebugManager*> g_vecDebugManager;
int g_nDebugManager = 0;
// Managers taken out of the list stay allocated until the process ends; they
// are kept here so they stay reachable to the end (and are not reported as
// leaked). A list never destroyed: static destructors run before the check.
std::vector<CDebugManager*>* const g_pRetiredDebugManager = new std::vector<CDebugManager*>();
LPDIRECT3DDEVICE9 g_pDebugDevice = nullptr;

void WarnBox(const char* text, const char* caption) {
  plat::MessageBox(nullptr, text, caption, plat::MB_ICONWARNING);
}

}  // namespace

bool IsPointInRect(D3DXVECTOR2 start, D3DXVECTOR2 end, D3DXVECTOR2 point) {
  return point.x > start.x && point.y > start.y && point.x < end.x && point.y < end.y;
}

void DebugPanelCorners(const D3DXVECTOR3& pos, D3DXVECTOR2& start, D3DXVECTOR2& end) {
  start = D3DXVECTOR2(static_cast<float>(static_cast<double>(pos.x) - PANEL_HALF_WIDTH),
                      static_cast<float>(static_cast<double>(pos.y) - PANEL_HALF_HEIGHT));
  end = D3DXVECTOR2(static_cast<float>(static_cast<double>(pos.x) + PANEL_HALF_WIDTH),
                    static_cast<float>(static_cast<double>(pos.y) + PANEL_HALF_HEIGHT));
}

bool CounterMilliseconds(std::int64_t start, std::int64_t end, std::int64_t frequency, std::int64_t& milliseconds) {
  if (frequency <= 0) return false;
  // (end - start) * 1000 / frequency, split so the product cannot overflow.
  const std::int64_t delta = end - start;
  milliseconds = delta / frequency * 1000 + delta % frequency * 1000 / frequency;
  return true;
}

namespace {

// Appends "%f" of a float widened to double. The curve's values are whole
// numbers, which are written directly; any other value goes through the
// library, so the text is always what "%f" gives.
char* AppendFixed(char* out, char* end, float value) {
  const double v = static_cast<double>(value);
  if (v == std::trunc(v) && std::fabs(v) < 1e15 && !std::signbit(v)) {
    char digits[24];
    int n = 0;
    for (auto u = static_cast<unsigned long long>(v); n == 0 || u != 0; u /= 10) digits[n++] = static_cast<char>('0' + u % 10);
    if (end - out < n + 8) return nullptr;
    while (n > 0) *out++ = digits[--n];
    std::memcpy(out, ".000000", 7);
    return out + 7;
  }
  const int n = std::snprintf(out, static_cast<std::size_t>(end - out), "%f", v);
  return n >= 0 && n < end - out ? out + n : nullptr;
}

char* AppendText(char* out, char* end, const char* text, std::size_t length) {
  if (static_cast<std::size_t>(end - out) <= length) return nullptr;
  std::memcpy(out, text, length);
  return out + length;
}

}  // namespace

int FormatGraphEntry(char* buf, std::size_t size, int index, float x, float y) {
  // " index : %d \n x : %f  \n y : %f \n ", assembled piece by piece.
  static constexpr char A[] = " index : ", B[] = " \n x : ", C[] = "  \n y : ", D[] = " \n ";
  char* const end = buf + size;
  char* out = AppendText(buf, end, A, sizeof A - 1);
  if (out) {
    const int n = std::snprintf(out, static_cast<std::size_t>(end - out), "%d", index);
    out = n >= 0 && n < end - out ? out + n : nullptr;
  }
  if (out) out = AppendText(out, end, B, sizeof B - 1);
  if (out) out = AppendFixed(out, end, x);
  if (out) out = AppendText(out, end, C, sizeof C - 1);
  if (out) out = AppendFixed(out, end, y);
  if (out) out = AppendText(out, end, D, sizeof D - 1);
  if (!out) {
    // Does not fit: the library cuts the text as it would.
    return std::snprintf(buf, size, " index : %d \n x : %f  \n y : %f \n ", index, static_cast<double>(x),
                         static_cast<double>(y));
  }
  *out = '\0';
  return static_cast<int>(out - buf);
}

CDebugManager* CreateDebugManager() {
  if (g_pDebugDevice == nullptr) g_pDebugDevice = GetDevice();
  CDebugManager* pDebugManager = new CDebugManager();
  g_vecDebugManager.push_back(pDebugManager);
  g_vecDebugManager.back()->m_nIndex = g_nDebugManager;
  ++g_nDebugManager;
  return pDebugManager;
}

CDebugManager* GetDebugManager(int nIndex) {
  if (nIndex >= 0 && nIndex < g_nDebugManager) return g_vecDebugManager[static_cast<std::size_t>(nIndex)];
  WarnBox("参照番号が正しくありません", " ERROR D_MANAGER ");
  return nullptr;
}

int GetDebugManagerNum() { return g_nDebugManager; }

void UpdateDebugManagers() {
  for (int i = 0; i < g_nDebugManager; ++i)
    if (CDebugManager* p = g_vecDebugManager[static_cast<std::size_t>(i)]) p->Update();
}

void DrawDebugManagers() {
  for (int i = 0; i < g_nDebugManager; ++i)
    if (CDebugManager* p = g_vecDebugManager[static_cast<std::size_t>(i)]) p->Draw();
}

void UninitDebugManagers() {
  // Each Uninit takes its manager out of the list, so work from a copy.
  const std::vector<CDebugManager*> managers = g_vecDebugManager;
  for (CDebugManager* p : managers)
    if (p) p->Uninit();
  // The device goes away after this; the next manager asks for it anew.
  if (g_nDebugManager == 0) g_pDebugDevice = nullptr;
}

void CDebugManager::Init() {
  m_pLog = new CLogFile();
  m_pLog->Open(LOG_FILE_NAME);

  if (g_pDebugDevice == nullptr) g_pDebugDevice = GetDevice();
  LPDIRECT3DDEVICE9 pDevice = g_pDebugDevice;
  if (pDevice == nullptr) return;

  if (FAILED(D3DXCreateLine(pDevice, &m_pLine))) {
    m_pLine = nullptr;
    WarnBox("LINE DEVICE DONT CREATED !!", "CREATE LINE ERROR !! ");
  }

  // The first curve is a steep diagonal that scrolls out during the first 256 frames.
  for (int i = 0; i < DEBUG_GRAPH_POINTS; ++i)
    m_aGraph[i] = D3DXVECTOR2(GRAPH_STEP_X * static_cast<float>(i), 10.0f * static_cast<float>(i) + GRAPH_ZERO_Y);

  if (FAILED(D3DXCreateTextureFromFileA(pDevice, BG_TEXTURE_FILE, &m_pBgTexture))) {
    m_pBgTexture = nullptr;
    WarnBox("テクスチャファイルの読み込みに失敗しました!", "TEXTURE LOAD ERROR!!");
  }

  if (FAILED(pDevice->GetRenderTarget(0, &m_pBackBuffer))) m_pBackBuffer = nullptr;
  if (FAILED(pDevice->CreateTexture(GRAPH_WIDTH, GRAPH_HEIGHT, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &m_pGraphTexture, nullptr))) {
    m_pGraphTexture = nullptr;
  }
  if (m_pGraphTexture == nullptr || FAILED(m_pGraphTexture->GetSurfaceLevel(0, &m_pGraphSurface))) {
    m_pGraphSurface = nullptr;
  }

  m_pos = D3DXVECTOR3(960.0f, 180.0f, 0.0f);

  if (FAILED(pDevice->CreateVertexBuffer(sizeof(VERTEX_2D) * 4, D3DUSAGE_WRITEONLY, FVF_VERTEX_2D, D3DPOOL_MANAGED,
                                         &m_pVtxBuffer, nullptr))) {
    m_pVtxBuffer = nullptr;
    plat::MessageBox(nullptr, "バッファへの書き込みに失敗しました!!", "vertex buffer ERROR!!", plat::MB_OK);
    return;
  }

  D3DXVECTOR2 start, end;
  DebugPanelCorners(m_pos, start, end);
  VERTEX_2D* pVtx = nullptr;
  if (SUCCEEDED(m_pVtxBuffer->Lock(0, 0, reinterpret_cast<void**>(&pVtx), 0))) {
    const D3DXVECTOR3 corners[4] = {{start.x, start.y, 0.0f}, {end.x, start.y, 0.0f},
                                    {start.x, end.y, 0.0f}, {end.x, end.y, 0.0f}};
    const D3DXVECTOR2 tex[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
      pVtx[k].pos = corners[k];
      pVtx[k].rhw = 1.0f;
      pVtx[k].col = PANEL_COLOR;
      pVtx[k].tex = tex[k];
    }
    m_pVtxBuffer->Unlock();
  }

  // Measuring slot 0.
  const LARGE_INTEGER def{0};
  const std::uint32_t set = 0;
  m_vecSlotA.push_back(def);
  m_vecSlotB.push_back(def);
  m_vecSlotC.push_back(def);
  m_vecTime.push_back(set);
  const auto slot = static_cast<std::size_t>(m_nSlot);
  m_vecSlotA[slot] = m_vecSlotB[slot] = m_vecSlotC[slot] = def;
  m_liFreq = m_liStart = m_liEnd = def;
  m_vecTime[slot] = 0;
  ++m_nSlot;
}

void CDebugManager::Uninit() {
  SafeRelease(m_pLine);
  if (m_pLog != nullptr) {
    m_pLog->Close();
    delete m_pLog;
    m_pLog = nullptr;
  }
  // The device objects go before the device does; the manager itself stays allocated.
  SafeRelease(m_pVtxBuffer);
  SafeRelease(m_pGraphSurface);
  SafeRelease(m_pGraphTexture);
  SafeRelease(m_pBgTexture);
  SafeRelease(m_pBackBuffer);
  Erase();
}

void CDebugManager::Erase() {
  const int idx = m_nIndex;
  // Only this manager's own entry goes: a second Erase finds another one there, or none.
  if (idx < 0 || idx >= g_nDebugManager || g_vecDebugManager[static_cast<std::size_t>(idx)] != this) return;
  g_pRetiredDebugManager->push_back(this);
  g_vecDebugManager.erase(g_vecDebugManager.begin() + idx);
  for (int j = idx; j <= g_nDebugManager - 2; ++j) g_vecDebugManager[static_cast<std::size_t>(j)]->m_nIndex = j;
  --g_nDebugManager;
}

CLogFile* CDebugManager::GetLog() {
  if (m_nIndex < 0 || m_nIndex >= g_nDebugManager) return nullptr;
  return g_vecDebugManager[static_cast<std::size_t>(m_nIndex)]->m_pLog;
}

bool CDebugManager::ShowError() {
  WarnBox("ERROR", "ERROR !!");
  return false;
}

void CDebugManager::Update() {
  MovePanel();
  if (m_pVtxBuffer == nullptr) return;
  D3DXVECTOR2 start, end;
  DebugPanelCorners(m_pos, start, end);
  VERTEX_2D* pVtx = nullptr;
  if (SUCCEEDED(m_pVtxBuffer->Lock(0, 0, reinterpret_cast<void**>(&pVtx), 0))) {
    pVtx[0].pos = D3DXVECTOR3(start.x, start.y, 0.0f);
    pVtx[1].pos = D3DXVECTOR3(end.x, start.y, 0.0f);
    pVtx[2].pos = D3DXVECTOR3(start.x, end.y, 0.0f);
    pVtx[3].pos = D3DXVECTOR3(end.x, end.y, 0.0f);
    m_pVtxBuffer->Unlock();
  }
}

void CDebugManager::MovePanel() {
  D3DXVECTOR2 start, end;
  DebugPanelCorners(m_pos, start, end);
  const D3DXVECTOR2 coord(static_cast<float>(GetMouseX()), static_cast<float>(GetMouseY()));
  if (IsPointInRect(start, end, coord) && GetMousePress(0)) {
    m_pos.x = static_cast<float>(GetMouseX());
    m_pos.y = static_cast<float>(GetMouseY());
  }
}

void CDebugManager::Draw() {
  LPDIRECT3DDEVICE9 pDevice = g_pDebugDevice;
  if (pDevice == nullptr) return;
  DrawGraph();
  if (m_pVtxBuffer == nullptr) return;
  pDevice->SetStreamSource(0, m_pVtxBuffer, 0, sizeof(VERTEX_2D));
  pDevice->SetFVF(FVF_VERTEX_2D);
  pDevice->SetTexture(0, m_pBgTexture);
  pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  pDevice->SetTexture(0, m_pGraphTexture);
  pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

void CDebugManager::DrawGraph() {
  LPDIRECT3DDEVICE9 pDevice = g_pDebugDevice;
  // Without its surface the curve has nowhere to go, and without the saved
  // back buffer the target could not be switched back.
  if (pDevice == nullptr || m_pGraphSurface == nullptr || m_pBackBuffer == nullptr) return;
  pDevice->SetRenderTarget(0, m_pGraphSurface);
  pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, GRAPH_CLEAR_COLOR, 1.0f, 0);
  if (m_pLine != nullptr) {
    m_pLine->SetWidth(GRAPH_LINE_WIDTH);
    m_pLine->Begin();
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_pLine->Draw(m_aGraph, DEBUG_GRAPH_POINTS, GRAPH_LINE_COLOR);
    m_pLine->End();
  }
  pDevice->SetRenderTarget(0, m_pBackBuffer);
}

void CDebugManager::StartMeasure() {
  if (!plat::QueryPerformanceFrequency(&m_liFreq)) {
    if (m_pLog != nullptr) m_pLog->Printf("%s", NO_COUNTER_TEXT);
    return;
  }
  plat::QueryPerformanceCounter(&m_liStart);
}

void CDebugManager::EndMeasure() {
  if (!plat::QueryPerformanceCounter(&m_liEnd)) {
    if (m_pLog != nullptr) m_pLog->Printf("%s", NO_COUNTER_TEXT);
    return;
  }
  // No measuring slot (the panel quad could not be made), or no frequency
  // to divide by: nothing is recorded this frame.
  std::int64_t milliseconds = 0;
  if (m_vecTime.empty() || !CounterMilliseconds(m_liStart.QuadPart, m_liEnd.QuadPart, m_liFreq.QuadPart, milliseconds)) {
    return;
  }
  m_vecTime[0] = static_cast<std::uint32_t>(milliseconds);

  for (int i = 0; i < DEBUG_GRAPH_POINTS - 1; ++i) m_aGraph[i].y = m_aGraph[i + 1].y;
  const float scaled = static_cast<float>(static_cast<double>(m_vecTime[0]) * 10.0);
  m_aGraph[DEBUG_GRAPH_POINTS - 1].y = static_cast<float>(static_cast<double>(scaled) + 360.0);

  if (m_pLog == nullptr) return;
  // One frame's table is one record of the log, so the log's size bound keeps whole frames.
  m_pLog->BeginRecord();
  m_pLog->Printf(" -- 処理結果 -- \n");
  char entry[LOG_TEXT_MAX + 1];
  for (int i = 0; i < DEBUG_GRAPH_POINTS; ++i) {
    m_aGraph[i].x = GRAPH_STEP_X * static_cast<float>(i);
    // The text of " index : %d \n x : %f  \n y : %f \n ", made without the
    // library's slow float printing in the common case.
    FormatGraphEntry(entry, sizeof entry, i, m_aGraph[i].x, m_aGraph[i].y);
    m_pLog->Printf("%s", entry);
  }
  m_pLog->EndRecord();
}
