// Emitter files: the byte format, quick save, Open through the file dialog's
// answer queue, the command line and drops, with the boxes each one shows.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/effect_document.h"
#include "editor/emitter_file.h"
#include "editor/panels/emitter_panel.h"
#include "editor/panels/particle_panel.h"
#include "particle/effect_instance.h"
#include "platform/os/os.h"
#include "platform/ui/file_dialog.h"
#include "tests/particle/particle_fixture.h"

namespace fs = std::filesystem;

namespace {

const char* const CAPTION = "Glimmerloom ver1.01";

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Encodes the data into a fixed buffer of EMITTER_FILE_SIZE bytes and returns them as a string, so
// tests compare whole files with one equality and see the differing offset in the failure.
std::string Bytes(const EmitterFileData& data) {
  std::uint8_t bytes[EMITTER_FILE_SIZE];
  EncodeEmitterFile(data, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), EMITTER_FILE_SIZE);
}

// Copies the record's in-memory bytes, padding and reserved bytes included, so a NaN payload or a
// reserved byte that changed shows up where a field-by-field comparison would not.
std::string RecordBytes(const EMITTER& e) { return std::string(reinterpret_cast<const char*>(&e), sizeof e); }

// A record unlike the defaults in every field, with a NaN payload, negative
// numbers and non-zero reserved bytes.
EmitterFileData Unusual() {
  EmitterFileData d;
  EMITTER& e = d.emitter;
  e.center = {1.5f, -2.25f, 1e30f};
  e.speed = {0.125f, -0.0f, 3.0f};
  // A quiet NaN with a payload: it is never equal to itself, so only the byte comparisons can show
  // that load and save kept its exact bits.
  e.velocity = {0.9f, 1.1f, std::bit_cast<float>(0x7FC01234u)};
  e.color = {0.1f, 0.2f, 0.3f, 0.4f};
  e.radius = 12.5f;
  e.theta = -7;
  e.theta_offset = 157;
  // INT_MAX here and INT_MIN on the next line, written as -2147483647 - 1 because 2147483648 does
  // not fit in an int literal.
  e.phy = 2147483647;
  e.phy_offset = -2147483647 - 1;
  e.life = 250;
  e.textureIndex = 13;
  e.inUse = 1;
  e.reserved[0] = 0xAB;
  e.reserved[1] = 0x00;
  e.reserved[2] = 0xCD;
  d.ambient = {0.01f, 0.02f, 0.03f};
  d.gravity = {0.0f, -0.01f, 0.0f};
  d.rotation = {0.1f, 0.0f, -0.1f};
  return d;
}

// Each test runs in a temporary folder of its own named by the process id. The fixture restores
// the working folder, the clock and the dialog's answer queue afterwards, because Open and quick
// save change them.
class EmitterFileTest : public ParticleCoreTest {
 protected:
  std::string startDir, dir;
  std::size_t messagesBefore = 0;

  void SetUp() override {
    ParticleCoreTest::SetUp();
    startDir = plat::GetCurrentDirectory();
    dir = (fs::path(testing::TempDir()) / ("emitter_file_" + std::to_string(::getpid()))).string();
    fs::remove_all(dir);
    fs::create_directories(dir);
    plat::ClearFileDialogAnswers();
    // Boxes() reports only the messages after this count, so boxes left by earlier tests or by the
    // base fixture's setup are not counted.
    messagesBefore = plat::ShownMessages().size();
    SetParticlePanelRefresh(false);
  }
  void TearDown() override {
    plat::SetCurrentDirectory(startDir);
    plat::SetLocalTimeForTesting(nullptr);
    plat::ClearFileDialogAnswers();
    fs::remove_all(dir);
    ParticleCoreTest::TearDown();
  }
  std::string In(const std::string& name) const { return (fs::path(dir) / name).string(); }
  // Texts of the boxes shown since the test began; the file commands' own
  // all have the same caption.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    const auto& all = plat::ShownMessages();
    for (std::size_t i = messagesBefore; i < all.size(); ++i) {
      // Texture failures have their own caption; every other box must carry the file commands'
      // caption, and all texts are returned either way.
      if (all[i].caption != "TEXTURE LOAD ERROR!!") {
        EXPECT_EQ(all[i].caption, CAPTION) << all[i].text;
      }
      out.push_back(all[i].text);
    }
    return out;
  }
  // The slot at the edit index is the one that quick save writes and that Open, the command line
  // and drops fill.
  static EMITTER& Edited() { return GetEmitter()[GetEditEmitterIndex()]; }
  // The Open command with the effect as it stands taken as saved, so it asks
  // no save question before its browser.
  static void OpenWithNothingUnsaved() {
    InitEffectDocument();
    OpenEmitterFile(nullptr);
  }
  // Takes a snapshot in the file's own shape, so Bytes(Globals()) covers the record and the three
  // vectors in one string.
  static EmitterFileData Globals() {
    EmitterFileData d;
    d.emitter = Edited();
    d.ambient = g_vecAmbient;
    d.gravity = g_vecGravity;
    d.rotation = g_vecRotation;
    return d;
  }
  static void SetGlobals(const EmitterFileData& d) {
    Edited() = d.emitter;
    g_vecAmbient = d.ambient;
    g_vecGravity = d.gravity;
    g_vecRotation = d.rotation;
  }
  static void Drop(const std::vector<std::string>& paths) {
    plat::DropFiles drop;
    drop.paths = paths;
    OnDropFiles(&drop);
  }
};

}  // namespace

TEST(EmitterFileFormat, FreshRecordBytesAreTheDefaultsLittleEndian) {
  InitEmitter();
  EmitterFileData d;
  d.emitter = GetEmitter()[0];
  const std::string b = Bytes(d);
  // Expected bytes are spelled out in little-endian order. The record takes 84 bytes: 13 floats
  // (52), radius (4), six ints (24) and inUse with its three reserved bytes (4). The three vectors
  // add 36 more, for 120 in all.
  const std::string one("\x00\x00\x80\x3F", 4);
  const std::string zero(4, '\0');
  std::string expected;
  for (int i = 0; i < 3; ++i) expected += zero;                     // center
  for (int i = 0; i < 6; ++i) expected += one;                      // speed, velocity
  expected += std::string("\x00\x00\x00\x3F", 4);                   // r 0.5
  expected += std::string("\xCD\xCC\x4C\x3E", 4);                   // g 0.2
  expected += std::string("\xCD\xCC\x4C\x3F", 4);                   // b 0.8
  expected += one;                                                  // a
  expected += std::string("\x00\x00\xA0\x40", 4);                   // radius 5
  expected += std::string("\x74\x02\x00\x00", 4) + zero;            // theta 628, offset 0
  expected += std::string("\x74\x02\x00\x00", 4) + zero;            // phy 628, offset 0
  expected += std::string("\x64\x00\x00\x00", 4) + zero;            // life 100, texture 0
  expected += std::string("\x01\x00\x00\x00", 4);                   // inUse, reserved
  expected += std::string(36, '\0');                                // ambient, gravity, rotation
  ASSERT_EQ(b.size(), 120u);
  EXPECT_EQ(b, expected);
  // Offset 12 is the first float after the three of center, so it is speed's x, which holds 1.0.
  EXPECT_EQ(b.substr(12, 4), one);
  // On this host the record's bytes are its memory, reserved bytes included.
  const EmitterFileData u = Unusual();
  EXPECT_EQ(Bytes(u).substr(0, 84), RecordBytes(u.emitter));
}

TEST(EmitterFileFormat, ShortDataReplacesOnlyItsBytesAndLongDataIsCut) {
  const EmitterFileData before = Unusual();
  EmitterFileData source;
  source.emitter.center = {7, 8, 9};
  source.emitter.life = 42;
  source.gravity = {4, 5, 6};
  const std::string src = Bytes(source) + std::string(4000, '\x55');
  // Sizes at the edges: empty, one byte, part of the record, exactly the record, inside the
  // vectors, exactly the file, and far past it.
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{60}, std::size_t{84}, std::size_t{90},
                        std::size_t{120}, std::size_t{4096}}) {
    EmitterFileData d = before;
    DecodeEmitterFile(reinterpret_cast<const std::uint8_t*>(src.data()), n, d);
    // For n = 90, bytes 0 to 89 come from the source and 90 to 119 keep the old values; for n =
    // 4096 only 120 bytes are read and the 0x55 filler never reaches the data.
    const std::size_t used = std::min<std::size_t>(n, 120);
    EXPECT_EQ(Bytes(d), src.substr(0, used) + Bytes(before).substr(used)) << n << " bytes";
  }
}

TEST(EmitterFileFormat, QuickSaveNameFromTheClock) {
  EXPECT_EQ(QuickSaveFileName({2024, 1, 31, 23, 59, 59}), "emitter20240131235959.bin");
  // Each field is zero-padded to a fixed width, so year 987 gives 0987 and the name keeps its
  // length.
  EXPECT_EQ(QuickSaveFileName({987, 2, 3, 4, 5, 6}), "emitter09870203040506.bin");
}

TEST_F(EmitterFileTest, QuickSaveWritesTheEditedEmitterUnderTheClockName) {
  plat::SetCurrentDirectory(dir);
  const plat::LocalTime t{2024, 1, 31, 23, 59, 59};
  plat::SetLocalTimeForTesting(&t);
  QuickSaveEmitter();
  EmitterFileData fresh;
  fresh.emitter = GetEmitter()[0];
  EXPECT_EQ(ReadBytes(In("emitter20240131235959.bin")), Bytes(fresh));
  // A second save in the same second replaces the first.
  SetGlobals(Unusual());
  QuickSaveEmitter();
  EXPECT_EQ(ReadBytes(In("emitter20240131235959.bin")), Bytes(Unusual()));
  // The folder holds only one entry, so the second save replaced the first file and did not add a
  // file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"emitter20240131235959.binで保存しました",
                                               "emitter20240131235959.binで保存しました"}));
}

TEST_F(EmitterFileTest, QuickSaveThatCannotWriteSaysSo) {
  plat::SetCurrentDirectory(dir);
  const plat::LocalTime t{2030, 12, 1, 0, 0, 0};
  plat::SetLocalTimeForTesting(&t);
  const std::string name = "emitter20301201000000.bin";
  fs::create_directory(In(name));  // the name is taken by a folder: the file cannot be created
  QuickSaveEmitter();
  ::rmdir(In(name).c_str());
  fs::create_symlink("/dev/full", In(name));  // a link to a device: no file to save into
  QuickSaveEmitter();
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const std::string& text : boxes) {
    EXPECT_EQ(text.rfind(name + "を保存できませんでした\n(", 0), 0u) << text;
  }
  // Both boxes share the fixed opening; only the second one says why the save failed.
  EXPECT_NE(boxes[1].find("not a regular file"), std::string::npos) << boxes[1];
  EXPECT_TRUE(fs::is_symlink(In(name)));
}

// A quick save onto a read-only file of the same name leaves it as it was.
TEST_F(EmitterFileTest, QuickSaveKeepsAReadOnlyFileOfTheSameName) {
  plat::SetCurrentDirectory(dir);
  const plat::LocalTime t{2030, 12, 1, 0, 0, 0};
  plat::SetLocalTimeForTesting(&t);
  const std::string name = "emitter20301201000000.bin";
  { std::ofstream(In(name), std::ios::binary) << "kept"; }
  ::chmod(In(name).c_str(), 0444);
  QuickSaveEmitter();
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], name + "を保存できませんでした\n(the file is read-only)");
  EXPECT_EQ(ReadBytes(In(name)), "kept");
}

TEST_F(EmitterFileTest, SaveThenOpenRestoresRecordAndVectorsByteForByteAndEntersTheFolder) {
  const EmitterFileData saved = Unusual();
  SetGlobals(saved);
  plat::SetCurrentDirectory(dir);
  const plat::LocalTime t{2024, 6, 1, 12, 0, 0};
  plat::SetLocalTimeForTesting(&t);
  QuickSaveEmitter();
  fs::create_directories(In("sub"));
  // The file is moved into a subfolder under a name with a space and non-ASCII characters, so Open
  // has to handle such a path and enter that folder.
  fs::rename(In("emitter20240601120000.bin"), In("sub/エフェクト 1.bin"));
  plat::SetCurrentDirectory(startDir);

  // Loaded into another slot with other globals: the edit index decides.
  AddEmitter();
  SetEditEmitterIndex(1);
  // All three vectors are set to 9 so the checks below show that the vectors were overwritten from
  // the file, not merely left as they were.
  g_vecAmbient = g_vecGravity = g_vecRotation = D3DXVECTOR3(9, 9, 9);
  plat::QueueFileDialogAnswer(In("sub/エフェクト 1.bin"));
  OpenWithNothingUnsaved();

  EXPECT_EQ(RecordBytes(Edited()), RecordBytes(saved.emitter));
  EXPECT_EQ(Bytes(Globals()), Bytes(saved));
  EXPECT_EQ(plat::GetCurrentDirectory(), In("sub"));
  EXPECT_TRUE(IsEmitterPanelRefreshPending());
  const auto boxes = Boxes();
  // The first box comes from the quick save above; the second is Open's confirmation with the full
  // path.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "ファイルが選択されました。\nファイル名は\n" + In("sub/エフェクト 1.bin") + "\nです。");

  // Later quick saves go to the chosen folder.
  QuickSaveEmitter();
  // The clock is still fixed, so the name is the same as before; finding it in sub shows that
  // quick save follows the working folder that Open entered.
  EXPECT_EQ(ReadBytes(In("sub/emitter20240601120000.bin")), Bytes(saved));
}

// A .bin holds the record alone: saving an emitter with extras writes the
// same bytes and box as ever and says on the status line what is left out;
// reading one into a slot leaves the slot without extras.
TEST_F(EmitterFileTest, ExtrasStayOutOfEmitterFiles) {
  const EmitterFileData saved = Unusual();
  SetGlobals(saved);
  glfx::EmitterExtras extras;
  extras.blend = glfx::EmitterBlend::Alpha;
  extras.drag = 0.5f;
  // Extras are set on the live effect's slot at the edit index, beside the record that the .bin
  // file holds.
  GetLiveEffect().aExtras[GetEditEmitterIndex()] = extras;
  plat::SetCurrentDirectory(dir);
  const plat::LocalTime t{2024, 6, 1, 12, 0, 0};
  plat::SetLocalTimeForTesting(&t);
  QuickSaveEmitter();
  plat::SetCurrentDirectory(startDir);
  EXPECT_EQ(ReadBytes(In("emitter20240601120000.bin")), Bytes(saved));
  ASSERT_EQ(Boxes().size(), 1u);
  // The note goes to the status line and not to a box, so the box count stays at one.
  EXPECT_NE(plat::StatusText().find("拡張設定は.binファイルに保存されません"), std::string::npos) << plat::StatusText();

  plat::QueueFileDialogAnswer(In("emitter20240601120000.bin"));
  OpenWithNothingUnsaved();
  // Opening a .bin file clears the extras of that slot as well as replacing its record.
  EXPECT_FALSE(glfx::HasExtras(GetLiveEffect().aExtras[GetEditEmitterIndex()]));
}

TEST_F(EmitterFileTest, OpenCancelledOrFailingChangesNothing) {
  SetGlobals(Unusual());
  const std::string before = Bytes(Globals());

  // The three Open calls each show the same box. In the third call the dialog refuses both queued
  // answers, runs out of answers and counts as cancelled.
  OpenWithNothingUnsaved();  // headless with nothing queued: cancelled
  plat::QueueFileDialogCancel();
  OpenWithNothingUnsaved();
  // Answers the dialog refuses (no such file, no such folder), then nothing left.
  plat::QueueFileDialogAnswer(In("missing.bin"));
  plat::QueueFileDialogAnswer(In("nowhere/x.bin"));
  OpenWithNothingUnsaved();
  // A cancelled Open leaves the working folder unchanged, unlike the successful Open above.
  EXPECT_EQ(plat::GetCurrentDirectory(), startDir);

  EXPECT_EQ(Bytes(Globals()), before);
  EXPECT_FALSE(IsEmitterPanelRefreshPending());
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(boxes[i], "ファイルが選択されていません");

  // A backslash is part of a Linux file name: the file chosen is the one loaded.
  WriteBytes(In("a\\b.bin"), Bytes(EmitterFileData{}));
  WriteBytes(In("b.bin"), Bytes(Unusual()));
  plat::QueueFileDialogAnswer(In("a\\b.bin"));
  OpenWithNothingUnsaved();
  EXPECT_EQ(Bytes(Globals()), Bytes(EmitterFileData{}));
  // The fourth box is the confirmation; an error box would make it five.
  EXPECT_EQ(Boxes().size(), 4u) << "no load error";
}

TEST_F(EmitterFileTest, OpenShortAndLongFiles) {
  const EmitterFileData before = Unusual();
  // 120 bytes of default data followed by 3976 filler bytes give a 4096-byte source, from which
  // each case takes a prefix.
  const std::string source = Bytes(EmitterFileData{}) + std::string(3976, '\x11');
  struct Case {
    const char* name;
    std::size_t size;
  };
  // Files of 0, 60, 90 and 4096 bytes go through Open, which reads them with the same
  // partial-replace rule as DecodeEmitterFile.
  for (const Case& c : {Case{"empty.bin", 0}, Case{"sixty.bin", 60}, Case{"ninety.bin", 90}, Case{"big.bin", 4096}}) {
    SetGlobals(before);
    WriteBytes(In(c.name), source.substr(0, c.size));
    plat::QueueFileDialogAnswer(In(c.name));
    OpenWithNothingUnsaved();
    const std::size_t used = std::min<std::size_t>(c.size, 120);
    EXPECT_EQ(Bytes(Globals()), source.substr(0, used) + Bytes(before).substr(used)) << c.name;
  }
}

TEST_F(EmitterFileTest, CommandLineShowsItsSevenBoxesAndLoadsTheRecordOnly) {
  const EmitterFileData file = Unusual();
  fs::create_directories(In("fx"));
  WriteBytes(In("fx/a.bin"), Bytes(file));
  std::string quoted = "\"";  // built in steps: GCC 12 warns wrongly about one expression
  quoted += In("fx/a.bin");
  quoted += '"';
  g_vecGravity = D3DXVECTOR3(1, 2, 3);
  LoadEmitterFromCommandLine(quoted.c_str());
  EXPECT_EQ(RecordBytes(Edited()), RecordBytes(file.emitter));
  // Gravity is not taken from the file, so the command line loads only the record and leaves the
  // vectors as they were.
  EXPECT_EQ(g_vecGravity, D3DXVECTOR3(1, 2, 3));
  EXPECT_FALSE(IsEmitterPanelRefreshPending()) << "refreshed at once";
  // Seven boxes: the raw text, the path with its quotes removed, the file name, its stem, its
  // extension, and the file name twice more.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{quoted, In("fx/a.bin"), "a.bin", "a", ".bin", "a.bin", "a.bin"}));
}

TEST_F(EmitterFileTest, CommandLineTextsThatLoadNothing) {
  WriteBytes(In("a.bin"), Bytes(Unusual()));
  const std::string before = RecordBytes(Edited());
  struct Case {
    std::string text;
    std::vector<std::string> boxes;
  };
  const std::string path = In("a.bin");
  // Each case resets the message count, so it checks only its own boxes; the record must stay
  // unchanged in every case.
  const Case cases[] = {
      {"", {}},
      {"\"", {"\"", "\"", "\"", "\"", ""}},  // a lone quote is not a pair
      {"\"" + path + "\" --more", {"\"" + path + "\" --more", "\"" + path + "\" --more", "a.bin\" --more",
                                   "a", ".bin\" --more"}},
      {In("A.BIN"), {In("A.BIN"), In("A.BIN"), "A.BIN", "A", ".BIN"}},
      {In("missing.bin"), {In("missing.bin"), In("missing.bin"), "missing.bin", "missing", ".bin", "missing.bin",
                           "EMIITER LOAD ERROR !!"}},
  };
  for (const Case& c : cases) {
    messagesBefore = plat::ShownMessages().size();
    LoadEmitterFromCommandLine(c.text.c_str());
    EXPECT_EQ(Boxes(), c.boxes) << c.text;
    EXPECT_EQ(RecordBytes(Edited()), before) << c.text;
  }
  // A null text comes last; the test asserts nothing about it except that the call returns.
  LoadEmitterFromCommandLine(nullptr);
}

TEST_F(EmitterFileTest, DropTakesTheFirstFileByItsExactExtension) {
  const std::string picture = std::string(GLIMMERLOOM_SOURCE_DIR) + "/tests/fixtures/images/";
  const int textures = g_nTextureCount;
  // Three images at once: one texture, from the first.
  Drop({picture + "picture.png", picture + "picture.jpg", picture + "picture.bmp"});
  // Only the first of the three pictures is loaded, so the count grows by one.
  ASSERT_EQ(g_nTextureCount, textures + 1);
  EXPECT_STREQ(g_apTextureName[textures], "picture.png");

  // Names whose extension differs in case, and other kinds, are ignored.
  fs::copy_file(picture + "picture.jpg", In("photo.JPG"));
  const EmitterFileData file = Unusual();
  WriteBytes(In("FILE.BIN"), Bytes(file));
  WriteBytes(In("model.x"), "xof 0303txt 0032\n");
  Drop({In("photo.JPG")});
  Drop({In("FILE.BIN")});
  Drop({In("model.x"), picture + "picture.tga"});
  // The dialog's pattern matching ignores case, but a drop does not: photo.JPG and FILE.BIN are
  // both ignored here.
  EXPECT_EQ(g_nTextureCount, textures + 1);

  // A picture that cannot be decoded: the texture message, nothing added.
  WriteBytes(In("broken.png"), "not a picture");
  Drop({In("broken.png")});
  EXPECT_EQ(g_nTextureCount, textures + 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"テクスチャファイルの読み込みに失敗しました!"});
}

TEST_F(EmitterFileTest, DroppedEmitterFileLoadsTheRecordOnly) {
  const EmitterFileData file = Unusual();
  // A long folder path with spaces and Japanese characters.
  std::string deep = dir;
  // Each pass adds a 188-byte segment: a slash, 180 copies of one letter, a space and two 3-byte
  // characters. The segments are added until the folder path reaches 1000 bytes, and each stays
  // below the usual 255-byte limit for a single name.
  for (int i = 0; deep.size() < 1000; ++i) deep += "/" + std::string(180, static_cast<char>('a' + i)) + " 日本";
  fs::create_directories(deep);
  const std::string path = deep + "/効果 ファイル.bin";
  ASSERT_GT(path.size(), 1000u);
  // The 3000 bytes of filler after the 120-byte file are ignored.
  WriteBytes(path, Bytes(file) + std::string(3000, '\x7F'));
  g_vecRotation = D3DXVECTOR3(0.5f, 0.5f, 0.5f);
  const int textures = g_nTextureCount;
  // The .bin file comes first in the drop, so the picture after it is not loaded and the texture
  // count stays the same.
  Drop({path, std::string(GLIMMERLOOM_SOURCE_DIR) + "/tests/fixtures/images/picture.png"});
  EXPECT_EQ(RecordBytes(Edited()), RecordBytes(file.emitter));
  EXPECT_EQ(g_vecRotation, D3DXVECTOR3(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(g_nTextureCount, textures);
  EXPECT_TRUE(Boxes().empty());

  // The long path on the command line loads too.
  SetGlobals(EmitterFileData{});
  LoadEmitterFromCommandLine(path.c_str());
  EXPECT_EQ(RecordBytes(Edited()), RecordBytes(file.emitter));

  // A 60-byte file replaces the first 60 bytes of the record.
  const EMITTER old = Edited();
  WriteBytes(In("sixty.bin"), Bytes(EmitterFileData{}).substr(0, 60));
  Drop({In("sixty.bin")});
  // The first 60 bytes come from the default file data and are all zero, since center is all zero
  // and speed starts at offset 12 but was zeroed in the default file data here; the rest keeps the
  // old record.
  EXPECT_EQ(RecordBytes(Edited()), std::string(60, '\0') + RecordBytes(old).substr(60));
}

TEST_F(EmitterFileTest, DroppedEmitterFileThatCannotBeReadChangesNothing) {
  const std::string before = RecordBytes(Edited());
  fs::create_directory(In("folder.bin"));
  // A folder, a named pipe and a missing name each fail to give a readable file, and each must
  // show one error box.
  ASSERT_EQ(::mkfifo(In("pipe.bin").c_str(), 0600), 0);
  for (const std::string& path : {In("missing.bin"), In("folder.bin"), In("pipe.bin")}) {
    messagesBefore = plat::ShownMessages().size();
    Drop({path});
    EXPECT_EQ(Boxes(), std::vector<std::string>{"EMIITER LOAD ERROR !!"}) << path;
    EXPECT_EQ(RecordBytes(Edited()), before) << path;
  }
  Drop({});  // an empty drop record does nothing
}

TEST(FileDialogLogic, FilterListAndPatterns) {
  // A Windows-style list: description and pattern strings alternate, each ends in a null, and an
  // empty string ends the list. Spaces in a description are kept.
  const char list[] = " Format BIN \0*.bin\0Gif Format\0*.gif\0All\0*.*\0";
  const auto filters = plat::filedlg::ParseFilterList(list);
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[0].description, " Format BIN ");
  EXPECT_EQ(filters[0].patterns, std::vector<std::string>{"*.bin"});
  EXPECT_EQ(filters[1].description, "Gif Format");
  EXPECT_EQ(filters[2].patterns, std::vector<std::string>{"*.*"});
  // A pattern field separated by "; " gives one entry per pattern, with the spaces trimmed.
  EXPECT_EQ(plat::filedlg::ParseFilterList("Pictures\0*.png; *.jpg\0")[0].patterns,
            (std::vector<std::string>{"*.png", "*.jpg"}));

  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  // Matching ignores case, "*.*" matches a name without a dot, and "?" stands for exactly one
  // character.
  for (const Case& c : {Case{"a.bin", "*.bin", true}, Case{"FILE.BIN", "*.bin", true}, Case{"a.bin.txt", "*.bin", false},
                        Case{"abin", "*.bin", false}, Case{"README", "*.*", true}, Case{"x.gif", "?.gif", true},
                        Case{"xy.gif", "?.gif", false}, Case{"emitter1.bin", "emit*1*.bin", true},
                        Case{"エフェクト.bin", "*.bin", true}}) {
    EXPECT_EQ(plat::filedlg::MatchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
  }
}

TEST(FileDialogLogic, OkOnTheNameBox) {
  const std::string dir = (fs::path(testing::TempDir()) / ("dialog_" + std::to_string(::getpid()))).string();
  fs::remove_all(dir);
  // sub/x.bin is made as a folder, so a name that looks like a file can still mean "enter this
  // folder".
  fs::create_directories(dir + "/sub/x.bin");
  WriteBytes(dir + "/a b.bin", "");
  WriteBytes(dir + "/sub/c.bin", "");
  using Kind = plat::filedlg::Outcome::Kind;
  const DWORD must = plat::OFN_PATHMUSTEXIST | plat::OFN_FILEMUSTEXIST;
  struct Case {
    std::string text;
    DWORD flags;
    Kind kind;
    std::string path;
  };
  const Case cases[] = {
      {"a b.bin", must, Kind::Chosen, dir + "/a b.bin"},
      {"\"a b.bin\"", must, Kind::Chosen, dir + "/a b.bin"},
      {"sub/../sub/c.bin", must, Kind::Chosen, dir + "/sub/c.bin"},
      {dir + "/sub/c.bin", must, Kind::Chosen, dir + "/sub/c.bin"},
      {"sub", must, Kind::EnterFolder, dir + "/sub"},
      {"sub/x.bin", must, Kind::EnterFolder, dir + "/sub/x.bin"},  // a folder named like a file
      {"..", must, Kind::EnterFolder, fs::path(dir).parent_path().string()},
      {"sub/*.gif", must, Kind::SetPatterns, dir + "/sub"},
      {"new.bin", must, Kind::Refused, ""},
      {"new.bin", plat::OFN_PATHMUSTEXIST, Kind::Chosen, dir + "/new.bin"},
      {"none/c.bin", must, Kind::Refused, ""},
      {"none/*.bin", must, Kind::Refused, ""},
      {"c.bin/", must, Kind::Refused, ""},
      {"   ", must, Kind::Nothing, ""},
  };
  for (const Case& c : cases) {
    const auto o = plat::filedlg::PressOk(dir, c.text, c.flags);
    EXPECT_EQ(o.kind, c.kind) << c.text;
    if (!c.path.empty()) {
      EXPECT_EQ(o.path, c.path) << c.text;
    }
    // A refusal always carries a message, and every other outcome carries none.
    EXPECT_EQ(o.kind == Kind::Refused, !o.message.empty()) << c.text;
  }
  EXPECT_NE(plat::filedlg::PressOk(dir, "new.bin", must).message.find("ファイルが見つかりません。"), std::string::npos);
  EXPECT_NE(plat::filedlg::PressOk(dir, "none/c.bin", must).message.find("パスが存在しません。"), std::string::npos);

  WriteBytes(dir + "/.hidden.bin", "");
  WriteBytes(dir + "/B.BIN", "");
  WriteBytes(dir + "/note.txt", "");
  fs::create_directories(dir + "/Assets");
  std::vector<plat::filedlg::Entry> entries;
  ASSERT_TRUE(plat::filedlg::ListFolder(dir, {"*.bin"}, entries));
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name + (e.folder ? "/" : ""));
  // Folders are listed first and the hidden file is left out; B.BIN matches *.bin regardless of
  // case, note.txt does not, and the files are sorted without regard to case.
  EXPECT_EQ(names, (std::vector<std::string>{"Assets/", "sub/", "a b.bin", "B.BIN"}));
  // A folder that does not exist gives false and no listing.
  EXPECT_FALSE(plat::filedlg::ListFolder(dir + "/none", {"*.*"}, entries));
  fs::remove_all(dir);
}

TEST(FileDialogLogic, SavingAddsTheExtensionAndRefusesFolders) {
  const std::string dir = (fs::path(testing::TempDir()) / ("dialog_save_" + std::to_string(::getpid()))).string();
  fs::remove_all(dir);
  fs::create_directories(dir + "/sub");
  fs::create_directories(dir + "/taken.glfx");
  using Kind = plat::filedlg::Outcome::Kind;
  const DWORD flags = plat::OFN_PATHMUSTEXIST | plat::OFN_OVERWRITEPROMPT;
  const std::pair<std::string, std::pair<Kind, std::string>> cases[] = {
      {"fire", {Kind::Chosen, dir + "/fire.glfx"}},
      {"fire.glfx", {Kind::Chosen, dir + "/fire.glfx"}},
      {"fire.v2", {Kind::Chosen, dir + "/fire.v2.glfx"}},
      {"sub/fire", {Kind::Chosen, dir + "/sub/fire.glfx"}},
      {"sub", {Kind::EnterFolder, dir + "/sub"}},
      {"taken", {Kind::Refused, ""}},  // "taken.glfx" is a folder
      {"none/fire", {Kind::Refused, ""}},
      {"*.glfx", {Kind::SetPatterns, dir}},
  };
  for (const auto& [text, expected] : cases) {
    const auto o = plat::filedlg::PressOk(dir, text, flags, "glfx");
    EXPECT_EQ(o.kind, expected.first) << text;
    if (!expected.second.empty()) {
      EXPECT_EQ(o.path, expected.second) << text;
    }
  }
  fs::remove_all(dir);
}

// Headless, the replace question takes the box's default (no): the browser
// goes on to the next answer, and a name that exists is never chosen unasked.
TEST_F(EmitterFileTest, SavingOverAnExistingFileAsksFirst) {
  WriteBytes(In("old.glfx"), "old");
  plat::QueueFileDialogAnswer(In("old"));
  plat::QueueFileDialogAnswer(In("new"));
  plat::OPENFILENAME ofn;
  ofn.lpstrFilter = "Effect Format\0*.glfx\0";
  ofn.lpstrDefExt = "glfx";
  ofn.Flags = plat::OFN_PATHMUSTEXIST | plat::OFN_OVERWRITEPROMPT | plat::OFN_NOCHANGEDIR;
  // The first answer triggers the replace question; its default answer of no sends the browser on
  // to the second answer, which is taken with .glfx added.
  ASSERT_TRUE(plat::GetSaveFileName(&ofn));
  EXPECT_EQ(ofn.file, In("new.glfx"));
  ASSERT_EQ(plat::ShownMessages().size(), messagesBefore + 1);
  const plat::ShownMessage& box = plat::ShownMessages().back();
  EXPECT_EQ(box.text, "old.glfxは既に存在します。\n上書きしますか？");
  EXPECT_EQ(box.caption, "名前を付けて保存");
  EXPECT_EQ(box.answer, "no");
  EXPECT_EQ(ReadBytes(In("old.glfx")), "old");
  EXPECT_EQ(plat::GetCurrentDirectory(), startDir);  // OFN_NOCHANGEDIR

  plat::QueueFileDialogAnswer(In("old"));
  // The refused answer is the last in the queue, so the call ends as cancelled.
  EXPECT_FALSE(plat::GetSaveFileName(&ofn));  // not replaced, and no answer left: cancelled
}
