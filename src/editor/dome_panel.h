// The sky dome panel's refresh request.
#pragma once

void SetDomePanelRefresh(bool bRefresh);
void RefreshDomePanel();
