// The texture panel (dialog 111): every texture of the particle texture
// table as a thumbnail with its index and file name, the edited emitter's
// texture highlighted. A click on a thumbnail gives that texture to the
// edited emitter (one undo step); the emitter panel shows the new index.
// The panel follows the edit index, textures dropped on the window and every
// change made behind its back at the end of the frame; every open copy is live.
#pragma once

#include "platform/ui/dialog.h"

plat::INT_PTR TexturePanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM lParam);
bool IsTexturePanelCopy(plat::HWND hDlg);
// Once a frame, after the other panels' refreshes: every open copy shows the
// table and the edited emitter's texture as they are now.
void RefreshTexturePanel();
