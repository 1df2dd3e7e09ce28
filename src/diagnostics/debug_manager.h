// Debug managers: each times the frame's work on the high-resolution counter
// in whole milliseconds, keeps a scrolling curve of the last 256 frames,
// draws it into an off-screen texture shown over a background picture in a
// draggable 384 x 216 panel, and writes every measurement to its text log.
// Managers live in a list and are addressed by their index in it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "diagnostics/log_file.h"
#include "platform/draw/line.h"
#include "platform/gfx/gfx.h"
#include "platform/os/perf_counter.h"

constexpr int DEBUG_GRAPH_POINTS = 256;

class CDebugManager {
 public:
  CDebugManager() = default;

  void Init();
  void Uninit();
  void Update();
  void Draw();
  void StartMeasure();
  void StartMeasure(std::int32_t) { StartMeasure(); }
  void EndMeasure();
  void EndMeasure(std::int32_t) { EndMeasure(); }
  void MovePanel();
  void DrawGraph();
  void Erase();
  CLogFile* GetLog();
  bool ShowError();

  // What the state dump and tests read.
  int GetIndex() const { return m_nIndex; }
  const D3DXVECTOR3& GetPos() const { return m_pos; }
  const D3DXVECTOR2* GetGraph() const { return m_aGraph; }
  // Entry 0 of the measured times: the last measurement; 0 before any.
  std::uint32_t GetTime() const { return m_vecTime.empty() ? 0u : m_vecTime[0]; }
  LPDIRECT3DVERTEXBUFFER9 GetVtxBuffer() const { return m_pVtxBuffer; }
  LPDIRECT3DTEXTURE9 GetGraphTexture() const { return m_pGraphTexture; }
  LPDIRECT3DTEXTURE9 GetBgTexture() const { return m_pBgTexture; }

 private:
  friend CDebugManager* CreateDebugManager();

  int m_nIndex = 0;
  int m_nReserved0 = 0;  // kept zero; nothing reads it
  CLogFile* m_pLog = nullptr;
  int m_nReserved1 = 0;  // kept zero; nothing reads it
  D3DXVECTOR3 m_pos;
  LPDIRECT3DVERTEXBUFFER9 m_pVtxBuffer = nullptr;
  LPDIRECT3DTEXTURE9 m_pGraphTexture = nullptr;
  LPDIRECT3DTEXTURE9 m_pBgTexture = nullptr;
  LPDIRECT3DSURFACE9 m_pGraphSurface = nullptr;
  LPDIRECT3DSURFACE9 m_pBackBuffer = nullptr;
  LPD3DXLINE m_pLine = nullptr;
  D3DXVECTOR2 m_aGraph[DEBUG_GRAPH_POINTS];
  std::vector<LARGE_INTEGER> m_vecSlotA, m_vecSlotB, m_vecSlotC;  // one zero entry per slot; nothing reads them
  LARGE_INTEGER m_liFreq{0};
  LARGE_INTEGER m_liStart{0};
  LARGE_INTEGER m_liEnd{0};
  std::vector<std::uint32_t> m_vecTime;  // milliseconds per slot, low 32 bits
  std::vector<std::map<std::string, int>> m_vecMap;  // nothing touches it
  int m_nSlot = 0;
};

CDebugManager* CreateDebugManager();
// Null, after the " ERROR D_MANAGER " box, for an index outside the list.
CDebugManager* GetDebugManager(int nIndex);
int GetDebugManagerNum();
void UpdateDebugManagers();
void DrawDebugManagers();
void UninitDebugManagers();
// Strictly inside: a point on the border is outside.
bool IsPointInRect(D3DXVECTOR2 start, D3DXVECTOR2 end, D3DXVECTOR2 point);

// Milliseconds between two counter values, truncated toward zero, in signed
// 64-bit arithmetic; false (nothing to record) when the frequency is not positive.
bool CounterMilliseconds(std::int64_t start, std::int64_t end, std::int64_t frequency, std::int64_t& milliseconds);
// One point's entry of the log table: exactly what
// snprintf(buf, size, " index : %d \n x : %f  \n y : %f \n ", index, x, y)
// writes, and its result.
int FormatGraphEntry(char* buf, std::size_t size, int index, float x, float y);
// The panel's corners around a centre, from the double-precision half height.
void DebugPanelCorners(const D3DXVECTOR3& pos, D3DXVECTOR2& start, D3DXVECTOR2& end);
