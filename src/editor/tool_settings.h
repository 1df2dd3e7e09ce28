// The tool's own settings, kept apart from any effect: the interface's
// language and the folder quick saves go to. They live in one small JSON
// file in the user's settings folder (XDG), read at start and written when
// the tool settings panel changes them.
#pragma once

#include <string>
#include <string_view>

#include "platform/os/options.h"

constexpr const char* TOOL_SETTINGS_FORMAT_NAME = "glimmerloom-settings";
constexpr int TOOL_SETTINGS_FORMAT_VERSION = 1;

struct TOOL_SETTINGS {
  plat::Language language = plat::Language::Japanese;  // Japanese or English
  std::string quickSaveFolder;                          // empty: the working folder
  bool emitterMarker = true;                            // the edited emitter marked in the view
  bool countQuickPresses = false;                       // a tap between two frames is a press in the next
};

std::string EncodeToolSettings(const TOOL_SETTINGS& settings);
// Checks a settings document; on a refusal `settings` is left as it was and
// `error` names the field. Unknown fields are ignored.
bool DecodeToolSettings(std::string_view text, TOOL_SETTINGS& settings, std::string& error);

// settings.json in the user's settings folder; empty when there is none.
std::string ToolSettingsPath();

// At start: reads the file when there is one and takes its settings (its
// language holds unless the command line or the environment chose one). A
// bad file is reported in a box and ignored: the defaults stay.
void LoadToolSettings();
const TOOL_SETTINGS& GetToolSettings();
// Takes `settings` at once (the language too) and writes the file. False,
// with the reason, when the file cannot be written: the settings hold for
// this run anyway.
bool SetToolSettings(const TOOL_SETTINGS& settings, std::string& error);
// Where a quick save named `fileName` goes: into the settings' folder, or as
// it is when none is set.
std::string QuickSavePath(const std::string& fileName);
