// The emitter status panel's refresh protocol: whoever changes the edited
// emitter asks for a refresh, and the panel shows the record again at the end
// of the frame (or at once, where a caller needs it).
#pragma once

void SetEmitterPanelRefresh(bool bRefresh);
void RefreshEmitterPanel();
bool IsEmitterPanelRefreshPending();
