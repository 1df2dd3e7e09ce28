// Refresh requests of the panels (emitter status, particle status, sky dome,
// field, wall, clear colour). Whoever changes what a panel shows behind its
// back requests a refresh; the shell's update fills the panel at the end of
// the frame, and a caller that needs it at once fills it then. While a
// request is pending the panel's own notifications (including the ones its
// filling causes) apply nothing.
//
// The requests live below every module, so what changes an emitter, the
// global vectors or the scene (keyboard editing, files, the menu) asks here
// without depending on the panels; each panel registers how it fills itself
// when it is created.
#pragma once

using PanelFiller = void (*)();

void SetEmitterPanelRefresh(bool bRefresh);
bool IsEmitterPanelRefreshPending();
// Fills the emitter status panel now if a refresh is pending.
void RefreshEmitterPanel();
void SetEmitterPanelFiller(PanelFiller fill);

void SetParticlePanelRefresh(bool bRefresh);
bool IsParticlePanelRefreshPending();
void RefreshParticlePanel();
void SetParticlePanelFiller(PanelFiller fill);

void SetDomePanelRefresh(bool bRefresh);
bool IsDomePanelRefreshPending();
void RefreshDomePanel();
void SetDomePanelFiller(PanelFiller fill);

void SetFieldPanelRefresh(bool bRefresh);
bool IsFieldPanelRefreshPending();
void RefreshFieldPanel();
void SetFieldPanelFiller(PanelFiller fill);

void SetWallPanelRefresh(bool bRefresh);
bool IsWallPanelRefreshPending();
void RefreshWallPanel();
void SetWallPanelFiller(PanelFiller fill);

void SetClearColorPanelRefresh(bool bRefresh);
bool IsClearColorPanelRefreshPending();
void RefreshClearColorPanel();
void SetClearColorPanelFiller(PanelFiller fill);
