// Writes what the editor holds as JSON, for tests and batch checks.
#pragma once

#include <string>

std::string BuildStateDump();
bool WriteStateDump(const std::string& path, std::string& error);
// Saves the back buffer as a 1280x720 PNG.
bool WriteScreenshot(const std::string& path, std::string& error);
