#include <gtest/gtest.h>

#include <filesystem>

#include "editor/emitter_file.h"
#include "tests/e2e/run_editor.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// An emitter file unlike the defaults: still in use, other life, colour and vectors.
std::string SampleFile() {
  EmitterFileData d;
  EMITTER& e = d.emitter;
  e.speed = e.velocity = D3DXVECTOR3(1, 1, 1);
  e.color = D3DXCOLOR(1.0f, 0.5f, 0.25f, 1.0f);
  e.radius = 8.0f;
  e.theta = e.phy = 628;
  e.life = 37;
  e.textureIndex = 13;
  e.inUse = 1;
  e.reserved[1] = 0x5A;
  d.gravity = D3DXVECTOR3(0.0f, -0.01f, 0.0f);
  d.ambient = D3DXVECTOR3(0.5f, 0.0f, 0.0f);
  std::uint8_t bytes[EMITTER_FILE_SIZE];
  EncodeEmitterFile(d, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), EMITTER_FILE_SIZE);
}

}  // namespace

TEST(EmitterFileRun, OpenThenQuickSaveInTheChosenFolderThenDropSeveralFiles) {
  const std::string dir = FreshDir("files");
  const std::string sample = SampleFile();
  WriteFile(dir + "/fx.bin", sample);
  fs::copy_file(GLIMMERLOOM_SOURCE_DIR "/tests/fixtures/images/picture.png", dir + "/pic 1.png");
  const std::string script = dir + "/run.txt", dump = dir + "/state.json";
  WriteFile(script, "@2 file " + dir + "/fx.bin\n"
                    "@2 menu 40002\n"
                    "@4 menu 40032\n"
                    "@5 drop \"" + dir + "/pic 1.png\" " GLIMMERLOOM_SOURCE_DIR "/tests/fixtures/images/picture.jpg\n"
                    "@6 answer no\n@6 menu 40002\n"  // the load is unsaved: not kept; then nothing queued: cancelled
                    "@7 dump " + dump + "\n");
  const RunResult r = RunEditor("--headless --fixed-step --seed 1 --frames 7 --answer ok --script " + script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json d = ReadDump(dump);
  ASSERT_FALSE(d.is_discarded()) << r.err;

  EXPECT_EQ(d["cwd"], dir);
  const auto& e0 = d["emitters"]["slots"][0];
  EXPECT_EQ(e0["life"], 37);
  EXPECT_EQ(e0["textureIndex"], 13);
  EXPECT_FLOAT_EQ(d["globals"]["gravity"][1].get<float>(), -0.01f);
  EXPECT_FLOAT_EQ(d["globals"]["ambient"][0].get<float>(), 0.5f);
  // One texture from the first dropped file, under its bare name.
  ASSERT_EQ(d["textures"].size(), 15u);
  EXPECT_NE(d["textures"][14].dump().find("pic 1.png"), std::string::npos) << d["textures"][14].dump();

  // The quick save went to the chosen folder and holds what was opened, byte for byte.
  std::string saved;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("emitter", 0) == 0) saved = name;
  }
  ASSERT_EQ(saved.size(), std::string("emitter20240131235959.bin").size()) << saved;
  EXPECT_EQ(ReadFile(dir + "/" + saved), sample);

  std::vector<std::string> texts;
  for (const auto& m : d["messages"]) {
    if (m["caption"] == "Glimmerloom ver1.01") texts.push_back(m["text"]);  // the file commands' boxes
  }
  const std::vector<std::string> expected = {"ファイルが選択されました。\nファイル名は\n" + dir + "/fx.bin\nです。",
                                             saved + "で保存しました", "無題への変更を保存しますか？",
                                             "ファイルが選択されていません"};
  EXPECT_EQ(texts, expected);
  EXPECT_NE(r.err.find("FileDialog: " + dir + "/fx.bin"), std::string::npos) << r.err;
  fs::remove_all(dir);
}

TEST(EmitterFileRun, QuotedCommandLineFileLoadsTheRecordBeforeTheFirstFrame) {
  const std::string dir = FreshDir("cmdline");
  const std::string path = dir + "/my effect.bin";
  WriteFile(path, SampleFile());
  const std::string dump = dir + "/state.json";
  const RunResult r = RunEditor("--headless --fixed-step --frames 1 --answer ok --dump-state " + dump + " '\"" + path +
                                "\"'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json d = ReadDump(dump);
  ASSERT_FALSE(d.is_discarded()) << r.err;
  EXPECT_EQ(d["emitters"]["slots"][0]["life"], 37);
  EXPECT_EQ(d["globals"]["gravity"][1], 0) << "the vectors are not read";
  std::vector<std::string> texts;
  for (const auto& m : d["messages"]) {
    if (m["caption"] == "Glimmerloom ver1.01") texts.push_back(m["text"]);  // the file commands' boxes
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"\"" + path + "\"", path, "my effect.bin", "my effect", ".bin",
                                             "my effect.bin", "my effect.bin"}));
  fs::remove_all(dir);
}

// A backslash is an ordinary character of a Linux file name: Open loads the
// file chosen, not the one named after the last backslash.
TEST(EmitterFileRun, OpenTakesABackslashAsPartOfTheName) {
  const std::string dir = FreshDir("backslash");
  WriteFile(dir + "/evil\\rt.bin", SampleFile());
  std::string other = SampleFile();
  other[offsetof(EMITTER, life)] = 55;  // another life in the file beside it
  WriteFile(dir + "/rt.bin", other);
  const std::string script = dir + "/run.txt", dump = dir + "/state.json";
  WriteFile(script, "@2 file " + dir + "/evil\\rt.bin\n@2 menu 40002\n@3 dump " + dump + "\n");
  const RunResult r = RunEditor("--headless --fixed-step --frames 3 --answer ok --script " + script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json d = ReadDump(dump);
  ASSERT_FALSE(d.is_discarded()) << r.err;
  EXPECT_EQ(d["emitters"]["slots"][0]["life"], 37);
  fs::remove_all(dir);
}

// More words after the file join it as the command-line text: the editor
// starts, shows that text, and loads nothing (the extension is ".bin more").
TEST(EmitterFileRun, WordsAfterTheFileJoinItAndLoadNothing) {
  const std::string dir = FreshDir("cmdwords");
  const std::string path = dir + "/a.bin";
  WriteFile(path, SampleFile());
  const std::string dump = dir + "/state.json";
  const RunResult r =
      RunEditor("--headless --fixed-step --frames 1 --answer ok --dump-state " + dump + " '\"" + path + "\"' more");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json d = ReadDump(dump);
  ASSERT_FALSE(d.is_discarded()) << r.err;
  EXPECT_EQ(d["emitters"]["slots"][0]["life"], 100);
  std::vector<std::string> texts;
  for (const auto& m : d["messages"]) {
    if (m["caption"] == "Glimmerloom ver1.01") texts.push_back(m["text"]);  // the file loader's boxes
  }
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "\"" + path + "\" more");
  fs::remove_all(dir);
}
