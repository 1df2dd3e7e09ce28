// The tool settings file: what it accepts, what it refuses (naming the field,
// changing nothing), and where it and the quick saves go.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "editor/tool_settings.h"
#include "platform/os/system.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ScopedEnv;

}  // namespace

// Each case decodes into a settings value whose quickSaveFolder was already set, so a refused
// document can be checked to leave the target as it was rather than half filled.
TEST(ToolSettings, DocumentsAreReadOrRefusedNamingTheField) {
  struct Case {
    const char* text;
    bool ok;
    const char* errorHas;  // when refused
  };
  // The cases accept a full document and one with an unknown nested field, then refuse a newer or
  // zero version, a wrong or missing format, a wrong language value or type, a folder given as an
  // array, countQuickPresses given as a number, a non-object, truncated and empty text, and a
  // document broken partway down.
  const Case cases[] = {
      {R"({"format":"glimmerloom-settings","version":1,"language":"en","quickSaveFolder":"/tmp/q"})", true, ""},
      {R"({"format":"glimmerloom-settings","version":1,"later":{"x":1}})", true, ""},  // unknown fields, defaults
      {R"({"format":"glimmerloom-settings","version":2})", false, "version: 2 is newer"},
      {R"({"format":"glimmerloom-settings","version":0})", false, "version"},
      {R"({"format":"other","version":1})", false, "format"},
      {R"({"version":1})", false, "format"},
      {R"({"format":"glimmerloom-settings","version":1,"language":"fr"})", false, "language"},
      {R"({"format":"glimmerloom-settings","version":1,"language":1})", false, "language"},
      {R"({"format":"glimmerloom-settings","version":1,"quickSaveFolder":[]})", false, "quickSaveFolder"},
      {R"({"format":"glimmerloom-settings","version":1,"countQuickPresses":1})", false, "countQuickPresses"},
      {R"([1,2])", false, "not an object"},
      {"{\"format\":", false, "not a JSON document"},
      {"", false, "not a JSON document"},
      // Where the text stops being JSON: line and column (characters, from 1) and what was expected.
      {"{\n  \"format\": \"glimmerloom-settings\",\n  \"version\": 1,\n  \"language\": \"en\"\n  \"quickSaveFolder\": \"/tmp\"\n}",
       false, "not a JSON document: line 5, column 3: unexpected string literal; expected '}'"},
  };
  for (const Case& c : cases) {
    TOOL_SETTINGS s;
    // The marker value "kept" must survive every refused decode, which shows that
    // DecodeToolSettings writes nothing into the target when it fails.
    s.quickSaveFolder = "kept";
    std::string error;
    EXPECT_EQ(DecodeToolSettings(c.text, s, error), c.ok) << c.text;
    if (c.ok) continue;
    // The expected text is matched as a substring, so "version" covers both the newer-version and
    // the zero-version messages, and the syntax case must match its whole located message.
    EXPECT_NE(error.find(c.errorHas), std::string::npos) << c.text << " -> " << error;
    EXPECT_EQ(s.quickSaveFolder, "kept") << c.text;
  }
  TOOL_SETTINGS s;
  std::string error;
  // The accepted document is checked field by field, then re-encoded, to show that
  // EncodeToolSettings output reads back through DecodeToolSettings with all three fields intact.
  ASSERT_TRUE(DecodeToolSettings(R"({"format":"glimmerloom-settings","version":1,"language":"en","quickSaveFolder":"/tmp/q"})", s, error));
  EXPECT_EQ(s.language, plat::Language::English);
  EXPECT_EQ(s.quickSaveFolder, "/tmp/q");
  // The document has no countQuickPresses, so the field keeps its default.
  EXPECT_FALSE(s.countQuickPresses) << "off unless asked";
  // It is turned on before encoding so the round trip proves a non-default value survives.
  s.countQuickPresses = true;
  TOOL_SETTINGS back;
  ASSERT_TRUE(DecodeToolSettings(EncodeToolSettings(s), back, error)) << error;
  EXPECT_EQ(back.language, s.language);
  EXPECT_EQ(back.quickSaveFolder, s.quickSaveFolder);
  EXPECT_TRUE(back.countQuickPresses);
}

TEST(ToolSettings, TheFileLivesInTheUserSettingsFolderAndQuickSavesFollowIt) {
  // The process id in the folder name keeps separate test processes apart, and remove_all clears
  // anything left by an earlier run with the same id.
  const std::string base = (fs::temp_directory_path() / ("glimmerloom-settings-" + std::to_string(::getpid()))).string();
  fs::remove_all(base);
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", base.c_str());
    // With XDG_CONFIG_HOME set to an absolute path, the file lives in a subfolder of that path.
    EXPECT_EQ(ToolSettingsPath(), base + "/glimmerloom/settings.json");
    TOOL_SETTINGS s;
    s.language = plat::Language::Japanese;
    s.quickSaveFolder = base;
    std::string error;
    ASSERT_TRUE(SetToolSettings(s, error)) << error;  // the folder is made
    std::string text;
    // The written file is read back, capped at 1 << 16 = 65536 bytes, and decoded, so what
    // SetToolSettings stored on disk is checked as a document.
    ASSERT_TRUE(plat::ReadWholeFile(ToolSettingsPath(), 1 << 16, text, error)) << error;
    TOOL_SETTINGS read;
    ASSERT_TRUE(DecodeToolSettings(text, read, error)) << error;
    EXPECT_EQ(read.quickSaveFolder, base);
    // QuickSavePath joins the saved quick-save folder with the name, so SetToolSettings must also
    // change what QuickSavePath uses.
    EXPECT_EQ(QuickSavePath("emitter1.bin"), base + "/emitter1.bin");

    // An empty folder saved again makes QuickSavePath return the bare name.
    s.quickSaveFolder.clear();
    ASSERT_TRUE(SetToolSettings(s, error)) << error;
    EXPECT_EQ(QuickSavePath("emitter1.bin"), "emitter1.bin");  // the working folder
  }
  {
    // A relative XDG_CONFIG_HOME is not one (the basedir rules); HOME is used then.
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(ToolSettingsPath(), "/home/someone/.config/glimmerloom/settings.json");
  }
  {
    // With both variables unset there is nowhere to put the file: the path is empty, and saving
    // fails with a message.
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    EXPECT_EQ(ToolSettingsPath(), "");
    std::string error;
    EXPECT_FALSE(SetToolSettings(TOOL_SETTINGS{}, error));
    EXPECT_FALSE(error.empty());
  }
  fs::remove_all(base);
}
