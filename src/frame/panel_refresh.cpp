/*
 * Keeps one request per panel: a pending flag and the filler the panel registered. The Set and Is
 * functions write and read the flag, and each Refresh function runs the filler only while the flag
 * is set, then clears it. A panel with no filler registered still has its pending request cleared
 * when it is refreshed.
 */
#include "frame/panel_refresh.h"

namespace {

// An aggregate with no member initialisers, so each global below names both values.
struct Request {
  bool pending;
  PanelFiller fill;
};

// The panel made with the main window fills itself in the first frame.
Request g_emitter{true, nullptr};
// These panels start with nothing pending and are filled only once something sets their request.
Request g_particle{false, nullptr};
Request g_dome{false, nullptr};
Request g_field{false, nullptr};
Request g_wall{false, nullptr};
Request g_clearColor{false, nullptr};

// The request stays set while the fields are written, so their change
// notifications apply nothing.
void Refresh(Request& r) {
  if (!r.pending) return;
  // The filler runs before pending is cleared, so any notifications that writing its fields
  // triggers still find the request set.
  if (r.fill) r.fill();
  r.pending = false;
}

}  // namespace

void SetEmitterPanelRefresh(bool bRefresh) { g_emitter.pending = bRefresh; }
bool IsEmitterPanelRefreshPending() { return g_emitter.pending; }
void RefreshEmitterPanel() { Refresh(g_emitter); }
void SetEmitterPanelFiller(PanelFiller fill) { g_emitter.fill = fill; }

void SetParticlePanelRefresh(bool bRefresh) { g_particle.pending = bRefresh; }
bool IsParticlePanelRefreshPending() { return g_particle.pending; }
void RefreshParticlePanel() { Refresh(g_particle); }
void SetParticlePanelFiller(PanelFiller fill) { g_particle.fill = fill; }

void SetDomePanelRefresh(bool bRefresh) { g_dome.pending = bRefresh; }
bool IsDomePanelRefreshPending() { return g_dome.pending; }
void RefreshDomePanel() { Refresh(g_dome); }
void SetDomePanelFiller(PanelFiller fill) { g_dome.fill = fill; }

void SetFieldPanelRefresh(bool bRefresh) { g_field.pending = bRefresh; }
bool IsFieldPanelRefreshPending() { return g_field.pending; }
void RefreshFieldPanel() { Refresh(g_field); }
void SetFieldPanelFiller(PanelFiller fill) { g_field.fill = fill; }

void SetWallPanelRefresh(bool bRefresh) { g_wall.pending = bRefresh; }
bool IsWallPanelRefreshPending() { return g_wall.pending; }
void RefreshWallPanel() { Refresh(g_wall); }
void SetWallPanelFiller(PanelFiller fill) { g_wall.fill = fill; }

void SetClearColorPanelRefresh(bool bRefresh) { g_clearColor.pending = bRefresh; }
bool IsClearColorPanelRefreshPending() { return g_clearColor.pending; }
void RefreshClearColorPanel() { Refresh(g_clearColor); }
void SetClearColorPanelFiller(PanelFiller fill) { g_clearColor.fill = fill; }
