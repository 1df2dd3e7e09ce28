// F12: the scene as it stands, without the overlay, saved as a PNG beside the
// quick saves and named by the clock like them.
#pragma once

#include <string>

#include "platform/os/system.h"

// Asks for a picture at the next frame's drawing.
void RequestSceneShot();
// Before the frame's Present: draws the picture offscreen when one was asked for.
void DrawSceneShot();
// After the Present: writes it and says where it went.
void SaveSceneShot();
// screenshotYYYYMMDDhhmmss.png
std::string SceneShotFileName(const plat::LocalTime& time);
