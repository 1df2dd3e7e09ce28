/*
 * Holds the tool settings in g_settings and moves them to and from a JSON file in the user
 * settings folder. EncodeToolSettings writes every field with a format name and version.
 * DecodeToolSettings checks syntax, format and version first, then each known field, and changes
 * its output only when every check passes. LoadToolSettings runs at start and replaces the
 * defaults only with a fully decoded file. SetToolSettings applies new settings at once and then
 * writes the file.
 */
#include "editor/tool_settings.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "glfx/effect_format.h"
#include "platform/input/input_device.h"
#include "platform/os/language.h"
#include "platform/os/os.h"
#include "platform/os/system.h"

namespace {

using nlohmann::json;

// 64 KiB, the largest file ReadWholeFile is allowed to read.
constexpr std::size_t SETTINGS_MAX_BYTES = 64u << 10;
const char* const CAPTION = "Glimmerloom ver1.01";

TOOL_SETTINGS g_settings;

// Any language other than English is written as "ja".
const char* CodeOf(plat::Language language) { return language == plat::Language::English ? "en" : "ja"; }

}  // namespace

std::string EncodeToolSettings(const TOOL_SETTINGS& settings) {
  const json doc = {{"format", TOOL_SETTINGS_FORMAT_NAME},
                    {"version", TOOL_SETTINGS_FORMAT_VERSION},
                    {"language", CodeOf(settings.language)},
                    {"quickSaveFolder", settings.quickSaveFolder},
                    {"emitterMarker", settings.emitterMarker},
                    {"countQuickPresses", settings.countQuickPresses}};
  // Two-space indentation and a trailing newline.
  return doc.dump(2) + "\n";
}

bool DecodeToolSettings(std::string_view text, TOOL_SETTINGS& settings, std::string& error) {
  // Where the text stops being JSON, as the effect reader says it.
  if (std::string notJson = glfx::JsonSyntaxError(text); !notJson.empty()) {
    error = std::move(notJson);
    return false;
  }
  // Exceptions are off; the syntax check above has already accepted the text, and any value that
  // is not an object is refused next.
  const json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (!doc.is_object()) {
    error = "the document is not an object";
    return false;
  }
  const auto format = doc.find("format");
  if (format == doc.end() || !format->is_string() || *format != TOOL_SETTINGS_FORMAT_NAME) {
    error = std::string("format: not \"") + TOOL_SETTINGS_FORMAT_NAME + "\"";
    return false;
  }
  const auto version = doc.find("version");
  // Only integers from 1 pass: 0, -1, 1.5 and "1" are refused.
  if (version == doc.end() || !version->is_number_integer() || *version < 1) {
    error = "version: not a whole number from 1";
    return false;
  }
  // Versions up to TOOL_SETTINGS_FORMAT_VERSION are read; only newer ones are refused.
  if (*version > TOOL_SETTINGS_FORMAT_VERSION) {
    error = "version: " + version->dump() + " is newer than this editor reads (" +
            std::to_string(TOOL_SETTINGS_FORMAT_VERSION) + ")";
    return false;
  }
  // Starts from the defaults, so a missing field takes its default, not the caller's current
  // value.
  TOOL_SETTINGS read;
  if (const auto language = doc.find("language"); language != doc.end()) {
    if (!language->is_string() || (*language != "ja" && *language != "en")) {
      error = "language: not \"ja\" or \"en\"";
      return false;
    }
    read.language = *language == "en" ? plat::Language::English : plat::Language::Japanese;
  }
  if (const auto folder = doc.find("quickSaveFolder"); folder != doc.end()) {
    if (!folder->is_string()) {
      error = "quickSaveFolder: not a text";
      return false;
    }
    read.quickSaveFolder = folder->get<std::string>();
  }
  if (const auto marker = doc.find("emitterMarker"); marker != doc.end()) {
    if (!marker->is_boolean()) {
      error = "emitterMarker: not true or false";
      return false;
    }
    read.emitterMarker = marker->get<bool>();
  }
  if (const auto quick = doc.find("countQuickPresses"); quick != doc.end()) {
    if (!quick->is_boolean()) {
      error = "countQuickPresses: not true or false";
      return false;
    }
    read.countQuickPresses = quick->get<bool>();
  }
  // Reached only after every check, so a refusal leaves `settings` untouched.
  settings = std::move(read);
  return true;
}

std::string ToolSettingsPath() {
  const std::string folder = plat::UserSettingsFolder();
  // Without a settings folder the path is empty, and both loading and saving stop on that.
  return folder.empty() ? std::string() : folder + "/settings.json";
}

void LoadToolSettings() {
  const std::string path = ToolSettingsPath();
  std::error_code ec;
  // A missing file or a failed existence check keeps the defaults without a message.
  if (path.empty() || !std::filesystem::exists(path, ec)) return;  // nothing saved yet: the defaults
  std::string text, error;
  TOOL_SETTINGS read;
  if (!plat::ReadWholeFile(path, SETTINGS_MAX_BYTES, text, error) || !DecodeToolSettings(text, read, error)) {
    // rfind at position 0 tests whether the error already starts with the path, so the path is not
    // added twice.
    if (error.rfind(path, 0) != 0) error = path + ": " + error;
    const std::string message = "ツールの設定を読めませんでした。既定の設定を使います。\n(" + error + ")";
    plat::MessageBox(nullptr, message.c_str(), CAPTION, plat::MB_OK | plat::MB_ICONWARNING);
    return;
  }
  g_settings = read;
  plat::SetSettingsLanguage(g_settings.language);
  plat::SetCountQuickPresses(g_settings.countQuickPresses);
}

const TOOL_SETTINGS& GetToolSettings() { return g_settings; }

bool SetToolSettings(const TOOL_SETTINGS& settings, std::string& error) {
  // The settings take effect before the file is written, so a failed write leaves them in force
  // for this run.
  g_settings = settings;
  plat::SetLanguage(settings.language);
  plat::SetCountQuickPresses(settings.countQuickPresses);
  const std::string path = ToolSettingsPath();
  if (path.empty()) {
    error = "neither XDG_CONFIG_HOME nor HOME gives a settings folder";
    return false;
  }
  std::error_code ec;
  // An existing folder is no error; a failure sets `ec`.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec) {
    error = std::filesystem::path(path).parent_path().string() + ": " + ec.message();
    return false;
  }
  return plat::WriteFileReplacing(path, EncodeToolSettings(settings), error);
}

std::string QuickSavePath(const std::string& fileName) {
  // Without a folder the name is returned as it is, relative to the working folder.
  if (g_settings.quickSaveFolder.empty()) return fileName;
  // By std::filesystem's `/`, an absolute fileName replaces the folder instead of being joined to
  // it.
  return (std::filesystem::path(g_settings.quickSaveFolder) / fileName).string();
}
