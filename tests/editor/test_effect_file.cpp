// The effect file: the document round trip, every way a document can be bad
// (one message naming the field, nothing changed), and files that are not
// documents or cannot be written.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "editor/effect_file.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A document spoilt one way, and the whole message reading it gives.
struct Spoilt {
  // Label printed beside a failed expectation, so the broken case can be found in the test output.
  const char* what;
  // Mutates a parsed copy of a good document in one way. Each case gets its own copy, so no spoil
  // carries over to the next case.
  std::function<void(json&)> spoil;
  // The whole message. It is compared with EXPECT_EQ, not searched for, so any extra text added to
  // a message fails the case.
  const char* expected;
};

// Three emitters, reserved bytes, a dropped texture, dome and switches.
EFFECT Sample();

// Each spoilt view of `doc` is refused with its message, and no view is kept.
template <std::size_t N>
void ExpectViewsRefused(const json& doc, const Spoilt (&cases)[N]) {
  // Each case starts again from the caller's document, so a spoil only ever has to break one
  // thing.
  for (const Spoilt& c : cases) {
    // A deep copy. nlohmann::json has value semantics, so `doc` stays as it was for the cases that
    // follow.
    json spoilt = doc;
    c.spoil(spoilt);
    // Sample() sets no view, so a refused document that stored even part of a view before failing
    // shows up as view.kept being true.
    EFFECT e = Sample();
    std::string error;
    // DecodeEffect fills `e` and `error` and returns whether the text was read. Here every text
    // must be refused.
    EXPECT_FALSE(DecodeEffect(spoilt.dump(), e, error)) << c.what;
    EXPECT_EQ(error, c.expected) << c.what;
    // This is the only state check the helper makes. Emitters, scene and textures are compared by
    // the callers that need them.
    EXPECT_FALSE(e.view.kept) << c.what;
  }
}

// The reference effect most tests start from. Its values sit at the edges the reader checks: a
// colour channel past 1, a 32-bit maximum, a byte of 0xFF, a very small float and a texture index
// at the top of its table.
EFFECT Sample() {
  EFFECT e;
  // Only slots 0 to 2 are filled. Slots 3 to 31 keep EMITTER's defaults, but they are still
  // written and compared byte for byte.
  for (int i = 0; i < 3; ++i) {
    EMITTER& m = e.aEmitter[i];
    // The x value is 0, 1.5 and 3 for the three slots, so the slots differ. The 1e-7 in z needs
    // exponent notation in the written text.
    m.center = D3DXVECTOR3(1.5f * i, -2.25f, 1e-7f);
    m.speed = D3DXVECTOR3(1, 1, 1);
    m.velocity = D3DXVECTOR3(0.1f, 0.2f, 0.3f);
    m.color = D3DXCOLOR(0.1f * i, 0.2f, 7.5f, 1.0f);  // a colour pushed past 1 by the keys stays as it is
    m.radius = 5.0f + i;
    m.theta = 628;
    m.theta_offset = -3;
    m.phy = 0;
    // 2147483647 is the largest 32-bit int, so this value must not pass through any narrower type
    // on its way to the file and back.
    m.phy_offset = 2147483647;
    m.life = 100 + i;
    // Slot 2 points at index 14. Index 14 is the last of the 15 textures pushed below, the dropped
    // "my spark.png". That is why a file with textureIndex 15 is refused with "0..14".
    m.textureIndex = i == 2 ? 14 : i;
    m.inUse = 1;
    // reserved[1] stays at its default. The other tests write their values into that byte, so a
    // reader that moves the bytes around would be noticed.
    m.reserved[0] = 0x5A;
    m.reserved[2] = 0xFF;
  }
  // The count agrees with the three filled slots, and the edit index selects the slot that uses
  // the dropped texture.
  e.nEmitterNum = 3;
  e.nEditIndex = 2;
  e.gravity = D3DXVECTOR3(0.0f, -0.01f, 0.0f);
  e.ambient = D3DXVECTOR3(0.5f, 0.0f, 0.0f);
  e.rotation = D3DXVECTOR3(0.0f, 0.0f, 0.0314159f);
  e.bAdd = false;
  e.bSub = true;
  e.bAutoRotation = true;
  e.bLighting = true;
  e.domePosition = D3DXVECTOR3(0.0f, 10.0f, 0.0f);
  e.domeRadius = 300.0f;
  e.domeDivisions = 12;
  // The initialiser order is corner, rows, columns, blockSize. This is the same order Bytes uses
  // when it appends a grid.
  e.field = {D3DXVECTOR3(-250.0f, 0.0f, 250.0f), 50, 50, 10.0f};
  e.wall = {D3DXVECTOR3(-250.0f, 0.0f, 250.0f), 20, 40, 12.5f};
  // Alpha 0 and channels well inside 0..1, because the reader refuses clear_color values outside
  // 0..1.
  e.clearColor = D3DXCOLOR(0.1f, 0.2f, 0.3f, 0.0f);
  // Fourteen textures. Each has a relative path with forward slashes as its file and a backslash
  // path as its name. Both strings must come back unchanged.
  for (int i = 0; i < 14; ++i)
    e.textures.push_back({"../../data/TEXTURE/effect" + std::to_string(i) + ".jpg", "data\\TEXTURE\\effect" + std::to_string(i) + ".jpg"});
  // The dropped texture has a space in its file and its name, and it sits at index 14.
  e.textures.push_back({"my spark.png", "my spark.png"});
  return e;
}

// Flattens an effect into one string so that two effects compare with ==. The emitter records go
// in raw, then every other value appears once. Extras, the particle pool, names and the view are
// not included. Those are compared separately with SameExtras, aName or view.
std::string Bytes(const EFFECT& e) {
  // The whole 32-slot array is copied as raw memory. So -0.0 and 0.0 differ here, and so would any
  // float that changed in its last bit.
  std::string out(reinterpret_cast<const char*>(e.aEmitter), sizeof e.aEmitter);
  auto add = [&](const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); };
  // The ints go through a braced list of copies. Only their values matter, so copying them is
  // enough.
  for (int v : {e.nEmitterNum, e.nEditIndex}) add(&v, sizeof v);
  // All six vectors are appended, including the corners of both grids. Because of that, the grid
  // loop below appends only the grid sizes.
  for (const D3DXVECTOR3* v : {&e.gravity, &e.ambient, &e.rotation, &e.domePosition, &e.field.corner, &e.wall.corner})
    add(v, sizeof *v);
  // One character per switch, in a fixed order. Swapping two switches therefore changes the
  // string.
  for (bool b : {e.bAdd, e.bSub, e.bAutoRotation, e.bLighting}) out += b ? '1' : '0';
  add(&e.domeRadius, sizeof e.domeRadius);
  add(&e.domeDivisions, sizeof e.domeDivisions);
  // Rows, columns and block size are appended one field at a time. The corners have already been
  // added above.
  for (const EFFECT_GRID* g : {&e.field, &e.wall}) {
    add(&g->rows, sizeof g->rows);
    add(&g->columns, sizeof g->columns);
    add(&g->blockSize, sizeof g->blockSize);
  }
  add(&e.clearColor, sizeof e.clearColor);
  // A newline closes both the file and the name. This keeps the boundaries clear, so "ab"+"c" and
  // "a"+"bc" give different strings.
  for (const EFFECT_TEXTURE& t : e.textures) out += t.file + '\n' + t.name + '\n';
  return out;
}

// Wraps EncodeEffect. A failure is reported without stopping the test, and the text then returned
// stays empty.
std::string Encoded(const EFFECT& e) {
  std::string text, error;
  EXPECT_TRUE(EncodeEffect(e, text, error)) << error;
  return text;
}

// Each directory is named by process id and purpose, so parallel test binaries never share one.
// The remove_all first clears what an earlier run with the same id left behind.
std::string TempDir(const std::string& name) {
  const std::string dir = (fs::temp_directory_path() / ("glimmerloom-effect-" + std::to_string(::getpid()) + "-" + name)).string();
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, not an error.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Encodes the sample, reads it back, and then checks that fields the reader does not know are
// ignored in a version-1 document.
TEST(EffectFile, DocumentRoundTripIsExact) {
  const EFFECT sample = Sample();
  const std::string text = Encoded(sample);
  // This search relies on the writer putting a space after each colon. The compact text from
  // json::dump() would not match it.
  EXPECT_NE(text.find("\"format\": \"glimmerloom-effect\""), std::string::npos);
  // Sample has no extras, pool, names or kept view, so the writer chooses version 1.
  EXPECT_NE(text.find("\"version\": 1"), std::string::npos);
  EFFECT back;
  std::string error;
  ASSERT_TRUE(DecodeEffect(text, back, error)) << error;
  // Bytes covers every emitter slot, used or not. So one byte moved anywhere in the 32 records
  // fails this check.
  EXPECT_EQ(Bytes(back), Bytes(sample)) << "every value, the emitter records byte for byte";
  // Fields a later version may add are ignored.
  json doc = json::parse(text);
  // An unknown key inside a slot and another at the top level. Version 1 reads past both. The
  // version-2 test below refuses the same kinds of keys.
  doc["emitters"]["slots"][0]["sparkle"] = 3;
  doc["future"] = {1, 2};
  // `back` is reused. Decoding replaces what it holds, so the second comparison only tests the
  // second read.
  ASSERT_TRUE(DecodeEffect(doc.dump(), back, error)) << error;
  EXPECT_EQ(Bytes(back), Bytes(sample));
}

// Infinity has no JSON form, so the writer must refuse it before producing any text.
TEST(EffectFile, NonFiniteValuesAreNotWritten) {
  EFFECT e = Sample();
  // Slot 4 is not in use. It is still checked, because every one of the 32 slots is written.
  e.aEmitter[4].center.y = INFINITY;
  // The sentinel text shows that a refused encode does not replace the output at all, not even
  // with a partial document.
  std::string text = "unchanged", error;
  EXPECT_FALSE(EncodeEffect(e, text, error));
  // The message names the path to the value: the object keys joined by dots, and the array index 1
  // standing for y.
  EXPECT_NE(error.find("emitters.slots[4].center[1]"), std::string::npos) << error;
  EXPECT_EQ(text, "unchanged");
}

TEST(EffectFile, EveryBadDocumentIsRefusedNamingTheFieldAndChangesNothing) {
  // Unlike Spoilt, this struct's `expected` is searched for inside the message. That lets the
  // range messages match without spelling out their float bounds.
  struct Case {
    const char* what;
    std::function<void(json&)> spoil;
    const char* expected;
  };
  // Each case breaks one value. The counts follow from Sample: erase(31) leaves 31 of the 32
  // slots. Adding 242 textures to the 15 makes 257, one past the 256 allowed. A 300 by 300 field
  // passes each size check but is refused as too large as a whole. Version 3 names 2 as the
  // highest version this reader takes.
  const std::vector<Case> cases = {
      {"another format", [](json& d) { d["format"] = "something else"; }, "format"},
      {"a newer version", [](json& d) { d["version"] = 3; }, "version 3 is newer than this editor reads (2)"},
      {"no version", [](json& d) { d.erase("version"); }, "version is missing"},
      {"slots missing", [](json& d) { d["emitters"].erase("slots"); }, "emitters.slots is missing"},
      {"31 slots", [](json& d) { d["emitters"]["slots"].erase(31); }, "emitters.slots must hold 32 values"},
      {"count past 32", [](json& d) { d["emitters"]["count"] = 33; }, "emitters.count must lie in 0..32"},
      {"edit index past 31", [](json& d) { d["emitters"]["edit_index"] = -1; }, "emitters.edit_index must lie in 0..31"},
      {"a text for a number", [](json& d) { d["emitters"]["slots"][5]["radius"] = "5"; }, "emitters.slots[5].radius must be a number"},
      {"a fraction for a whole number", [](json& d) { d["emitters"]["slots"][1]["life"] = 1.5; }, "emitters.slots[1].life must be a whole number"},
      {"life past 32 bits", [](json& d) { d["emitters"]["slots"][1]["life"] = 4294967296LL; }, "emitters.slots[1].life must lie in"},
      {"a float too large", [](json& d) { d["globals"]["gravity"][1] = 1e300; }, "globals.gravity[1] must lie in"},
      {"a short vector", [](json& d) { d["globals"]["ambient"].erase(2); }, "globals.ambient must hold 3 values"},
      {"a missing texture index", [](json& d) { d["emitters"]["slots"][0]["textureIndex"] = 15; }, "emitters.slots[0].textureIndex must lie in 0..14"},
      {"a reserved byte past 255", [](json& d) { d["emitters"]["slots"][0]["reserved"][1] = 256; }, "emitters.slots[0].reserved[1] must lie in 0..255"},
      {"a switch as a number", [](json& d) { d["globals"]["add"] = 1; }, "globals.add must be true or false"},
      {"a dome of 200 rings", [](json& d) { d["scene"]["dome"]["divisions"] = 200; }, "scene.dome.divisions must lie in 1..127"},
      {"a dome of no radius", [](json& d) { d["scene"]["dome"]["radius"] = 0; }, "scene.dome.radius must lie in"},
      {"a field too large", [](json& d) { d["scene"]["field"]["rows"] = 300; d["scene"]["field"]["columns"] = 300; }, "scene.field is too large"},
      {"a wall of no blocks", [](json& d) { d["scene"]["wall"]["rows"] = 0; }, "scene.wall.rows must lie in 1..65535"},
      {"a clear colour past 1", [](json& d) { d["scene"]["clear_color"][0] = 1.5; }, "scene.clear_color[0] must lie in 0..1"},
      {"a texture without a file", [](json& d) { d["textures"][3].erase("file"); }, "textures[3].file is missing"},
      {"an empty texture name", [](json& d) { d["textures"][14]["name"] = ""; }, "textures[14].name must not be empty"},
      {"257 textures", [](json& d) { for (int i = 0; i < 242; ++i) d["textures"].push_back({{"file", "x.png"}, {"name", "x.png"}}); }, "textures must hold 0 to 256 values"},
      {"an array for the document", [](json& d) { d = json::array({1}); }, "no JSON object"},
  };
  // Encoded once. Each case parses a fresh copy of this text before spoiling it.
  const std::string good = Encoded(Sample());
  EFFECT before = Sample();
  // `before` differs from the file in slot 9. If a refused read had copied any part of the file
  // into the effect, Bytes would show it.
  before.aEmitter[9].life = 12345;  // what the editor holds, unlike the file
  for (const Case& c : cases) {
    json doc = json::parse(good);
    c.spoil(doc);
    // A fresh copy for each case, so one case's failure cannot hide another's.
    EFFECT e = before;
    std::string error;
    EXPECT_FALSE(DecodeEffect(doc.dump(), e, error)) << c.what;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    // Every message must be a single line, because it is shown as one line after a file name or a
    // heading.
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one line";
    // This covers the emitters, globals, scene and textures. Nothing may change on refusal, not
    // even the values read before the bad field was reached.
    EXPECT_EQ(Bytes(e), Bytes(before)) << c.what << ": the effect changed";
  }
  // Texts that are not JSON at all: an empty string, an object opened and never closed, bare
  // words, a valid start that stops before its closing brace, and two bytes that are not UTF-8.
  for (const char* text : {"", "{", "not json", "{\"format\": \"glimmerloom-effect\", \"version\": 1", "\xff\xfe"}) {
    EFFECT e = before;
    std::string error;
    EXPECT_FALSE(DecodeEffect(text, e, error)) << text;
    // The wording is not fixed here, but some reason must be given.
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Bytes(e), Bytes(before));
  }
  // Truncated anywhere, the document is refused.
  for (std::size_t cut : {good.size() / 3, good.size() / 2, good.size() - 3}) {
    EFFECT e = before;
    std::string error;
    // A string_view slice hands the decoder only the first `cut` bytes, without building a new
    // string.
    EXPECT_FALSE(DecodeEffect(std::string_view(good).substr(0, cut), e, error)) << cut;
    EXPECT_EQ(Bytes(e), Bytes(before));
  }
}

// Writes and reads a real file, then tries paths that exist but are not regular files, and one
// path that does not exist.
TEST(EffectFile, FilesThatAreNoDocumentsAreRefused) {
  const std::string dir = TempDir("files");
  const std::string good = dir + "/good.glfx";
  std::string error;
  ASSERT_TRUE(WriteEffectFile(good, Sample(), error)) << error;
  EFFECT e;
  ASSERT_TRUE(ReadEffectFile(good, e, error)) << error;
  EXPECT_EQ(Bytes(e), Bytes(Sample()));
  struct stat st {};
  ASSERT_EQ(::stat(good.c_str(), &st), 0);
  // The written file must be readable by its group, so the writer must not leave it with an
  // owner-only mode.
  EXPECT_NE(st.st_mode & S_IRGRP, 0u) << "written with the usual permissions";

  // Opening a FIFO for reading blocks until some process opens it for writing. The reader must
  // refuse it by its type, or this test would hang.
  ASSERT_EQ(::mkfifo((dir + "/fifo.glfx").c_str(), 0644), 0);
  // A directory whose name ends in .glfx, so the extension alone does not decide what gets read.
  fs::create_directories(dir + "/folder.glfx");
  struct Case {
    std::string path;
    const char* expected;
  };
  // "No such file" is the start of the C library's text for ENOENT. So the message for a missing
  // file carries the system's reason.
  for (const Case& c : {Case{dir + "/fifo.glfx", "not a regular file"}, Case{dir + "/folder.glfx", "not a regular file"},
                        Case{dir + "/missing.glfx", "No such file"}}) {
    // Each read starts from the sample, so a refused read must leave all of it in place.
    EFFECT left = Sample();
    EXPECT_FALSE(ReadEffectFile(c.path, left, error)) << c.path;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // rfind(path, 0) returns 0 only when the message starts with the path.
    EXPECT_EQ(error.rfind(c.path, 0), 0u) << "the message names the file: " << error;
    EXPECT_EQ(Bytes(left), Bytes(Sample()));
  }
  fs::remove_all(dir);
}

// On a full disk the save fails, says why, and the previous file stays whole.
TEST(EffectFile, ASaveOntoAFullDiskKeepsTheOldFile) {
  const std::string dir = TempDir("full");
  // Mounting needs privileges that a normal test run lacks. Without a 64 KiB tmpfs the test cannot
  // fill a disk, so it skips rather than fails.
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
    fs::remove_all(dir);
    GTEST_SKIP() << "cannot mount a small file system here";
  }
  const std::string path = dir + "/effect.glfx";
  std::string error;
  // The first save has room, and its bytes become the reference for the old file.
  ASSERT_TRUE(WriteEffectFile(path, Sample(), error)) << error;
  const std::string before = Slurp(path);
  {
    // Writes 4 KiB blocks until a write fails, which leaves the small file system full. The scope
    // closes the stream before the save is tried.
    std::ofstream filler(dir + "/filler", std::ios::binary);
    const std::string block(4096, '\0');
    while (filler.write(block.data(), block.size())) {
    }
  }
  // `other` differs in one value. If it were written even in part, the file would no longer match
  // `before`.
  EFFECT other = Sample();
  other.aEmitter[0].life = 7;
  EXPECT_FALSE(WriteEffectFile(path, other, error));
  // "No space left" is the start of the C library's text for ENOSPC, so the system's reason must
  // reach the message.
  EXPECT_NE(error.find("No space left"), std::string::npos) << error;
  // The old file is read back whole. A failed save must not have truncated it or written over it.
  EXPECT_EQ(Slurp(path), before);
  int entries = 0;
  // The only regular files should be effect.glfx and the filler. A third file would be a temporary
  // the writer left behind.
  for (const auto& entry : fs::directory_iterator(dir)) entries += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 2) << "a temporary file was left behind";
  ::umount(dir.c_str());
  fs::remove_all(dir);
}

// Every text that rounds to a finite float reads back, in a file and on the
// clipboard, decided by the text's own rounding to float; the writer keeps its
// shortest text. Texts that round to infinity stay refused.
TEST(EffectFile, NumbersRoundTripToTheSameFloat) {
  // The smallest positive float. It is written as 1e-45 and must read back as exactly this value,
  // not as zero.
  const float denormalMin = std::numeric_limits<float>::denorm_min();
  // Values the editor can hold: written, then read back bit for bit.
  const std::pair<float, const char*> written[] = {
      {FLT_MAX, "3.4028235e+38"}, {-FLT_MAX, "-3.4028235e+38"}, {denormalMin, "1e-45"},
      {0.9f, "0.9"},              {FLT_MIN, "1.1754944e-38"},   {-0.0f, "-0.0"},
  };
  // Each value is put both in an emitter's radius and in gravity, so it is tested inside a slot
  // object and inside an array.
  for (const auto& [value, text] : written) {
    EFFECT e = Sample();
    e.aEmitter[5].radius = value;
    e.gravity.y = value;
    const std::string file = Encoded(e);
    // The radius is followed by a comma because it is not the last key of its slot. So the text
    // must match exactly, and "0.9" cannot be a prefix of some longer text.
    EXPECT_NE(file.find(std::string("\"radius\": ") + text + ","), std::string::npos) << text << "\n" << file;
    EFFECT back;
    std::string error;
    ASSERT_TRUE(DecodeEffect(file, back, error)) << text << ": " << error;
    // Bytes compares raw floats, so -0.0 read back as 0.0 fails this check.
    EXPECT_TRUE(Bytes(back) == Bytes(e)) << text;

    // Value-initialised, so bytes the clipboard text does not set stay zero and the memcmp below
    // would catch them.
    EMITTER pasted{};
    EFFECT_TEXTURE texture;
    // The clipboard form of one emitter with its texture pair must carry the same values as the
    // file does.
    ASSERT_TRUE(DecodeEmitterText(EncodeEmitterText(e.aEmitter[5], {"a.png", "a"}), pasted, texture, error))
        << text << ": " << error;
    // memcmp covers every byte of the record, including the reserved bytes.
    EXPECT_EQ(std::memcmp(&pasted, &e.aEmitter[5], sizeof pasted), 0) << text;
  }

  // Texts another program may write: the float each rounds to, or refused.
  struct Case {
    // The text put in place of the marker 12345.5.
    const char* text;
    bool accepted;
    // Only read when `accepted` is true. It is compared bit for bit, so a +0.0 expected for 1e-50
    // would not match -0.0.
    float value;
  };
  const Case cases[] = {
      {"3.4028235e38", true, FLT_MAX},
      {"-3.40282356e+38", true, -FLT_MAX},
      // Just below the midpoint between FLT_MAX and 2^128: the nearest double
      // is the midpoint itself, which would round to infinity.
      {"340282356779733661637539395458142568447.99", true, FLT_MAX},
      {"1e-45", true, denormalMin},
      {"1e-50", true, 0.0f},
      {"0.90000000000000001", true, 0.9f},
      // The midpoint rounds to infinity (ties to even), and anything beyond.
      {"340282356779733661637539395458142568448", false, 0.0f},
      {"3.4028235677973366163753939545814256844800e38", false, 0.0f},
      {"3.5e38", false, 0.0f},
      {"1e39", false, 0.0f},
      {"-1e39", false, 0.0f},
  };
  // 12345.5 is exactly a float, so the writer gives it as this text, and it can be found and
  // replaced.
  EFFECT e = Sample();
  e.aEmitter[5].radius = 12345.5f;
  const std::string file = Encoded(e);
  // The same marker in the clipboard text. File and clipboard must accept and refuse the same
  // numbers.
  const std::string clip = EncodeEmitterText(e.aEmitter[5], {"a.png", "a"});
  for (const Case& c : cases) {
    // Replaces the first occurrence. Only slot 5's radius holds 12345.5 in either text.
    auto replaced = [&](std::string text) {
      const std::size_t at = text.find("12345.5");
      EXPECT_NE(at, std::string::npos);
      // Seven characters, the length of "12345.5".
      return text.replace(at, 7, c.text);
    };
    // Starts from the sample, so a refused document can be compared with it afterwards.
    EFFECT back = Sample();
    std::string error;
    EXPECT_EQ(DecodeEffect(replaced(file), back, error), c.accepted) << c.text << ": " << error;
    EMITTER pasted{};
    EFFECT_TEXTURE texture;
    std::string clipError;
    EXPECT_EQ(DecodeEmitterText(replaced(clip), pasted, texture, clipError), c.accepted) << c.text << ": " << clipError;
    if (c.accepted) {
      // A bitwise comparison, so 1e-50 must give +0.0, not -0.0.
      EXPECT_EQ(std::memcmp(&back.aEmitter[5].radius, &c.value, sizeof c.value), 0) << c.text << " read as " << back.aEmitter[5].radius;
      EXPECT_EQ(std::memcmp(&pasted.radius, &c.value, sizeof c.value), 0) << c.text << " pasted as " << pasted.radius;
    } else {
      // In the file, the message starts with the full path to the value. The trailing space stops
      // a longer key that begins with "radius" from matching.
      EXPECT_NE(error.find("emitters.slots[5].radius "), std::string::npos) << c.text << ": " << error;
      // On the clipboard the message starts with the bare field name, because that text holds a
      // single emitter.
      EXPECT_EQ(clipError.rfind("radius ", 0), 0u) << c.text << ": " << clipError;
      // Refused anywhere, the effect that was passed in keeps every value from the sample.
      EXPECT_TRUE(Bytes(back) == Bytes(Sample())) << c.text << ": the effect changed";
    }
  }
}

// A key given twice in any object, at any depth, is refused naming it (the
// JSON library alone keeps the last one): in a file and on the clipboard.
TEST(EffectFile, KeysGivenTwiceAreRefusedNamingThem) {
  // 77.25 marks slot 3's radius, so that key can be found in the text and a copy of it inserted
  // after it.
  EFFECT sample = Sample();
  sample.aEmitter[3].radius = 77.25f;
  json doc = json::parse(Encoded(sample));
  // Nested arrays holding an object. Version 1 ignores the unknown key "future", but a key given
  // twice deep inside it must still be found.
  doc["future"] = json::array({json::array({json{{"a", 1}}})});
  // dump() without an indent writes no spaces, so the search keys below are written without
  // spaces. nlohmann's default object type keeps keys sorted.
  const std::string good = doc.dump();
  struct Case {
    const char* key;       // where the duplicate goes: after this text
    const char* added;     // what is added
    const char* expected;  // the message
  };
  const Case cases[] = {
      {"\"version\":1", ",\"version\":1", "version is given more than once"},
      {"\"format\":\"glimmerloom-effect\"", ",\"vers\\u0069on\":1", "version is given more than once"},
      {"\"count\":3", ",\"count\":4", "emitters.count is given more than once"},
      {"\"radius\":77.25", ",\"radius\":1.0", "emitters.slots[3].radius is given more than once"},
      {"\"divisions\":12", ",\"divisions\":12", "scene.dome.divisions is given more than once"},
      {"\"file\":\"../../data/TEXTURE/effect2.jpg\"", ",\"file\":\"x.png\"", "textures[2].file is given more than once"},
      {"\"a\":1", ",\"a\":2", "future[0][0].a is given more than once"},
  };
  for (const Case& c : cases) {
    std::string text = good;
    // Finds the first occurrence. Each key text is chosen so that its first occurrence is the one
    // the expected message names.
    const std::size_t at = text.find(c.key);
    ASSERT_NE(at, std::string::npos) << c.key;
    // The duplicate goes right after the original pair, inside the same object.
    text.insert(at + std::strlen(c.key), c.added);
    EFFECT e = Sample();
    std::string error;
    EXPECT_FALSE(DecodeEffect(text, e, error)) << c.added;
    EXPECT_EQ(error, c.expected) << c.added;
    // Refused, the effect is left as it was.
    EXPECT_TRUE(Bytes(e) == Bytes(Sample())) << c.added << ": the effect changed";
  }

  // The clipboard text has a space after each colon, unlike the compact dump above, so its search
  // keys have one too.
  const std::string clip = EncodeEmitterText(sample.aEmitter[3], {"a.png", "a"});
  for (const auto& [key, added, expected] : {std::tuple{"\"radius\": 77.25", ", \"radius\": 1", "radius is given more than once"},
                                             std::tuple{"\"file\": \"a.png\"", ", \"file\": \"b.png\"", "texture.file is given more than once"}}) {
    std::string text = clip;
    const std::size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << key << "\n" << clip;
    text.insert(at + std::strlen(key), added);
    EMITTER pasted{};
    EFFECT_TEXTURE texture;
    std::string error;
    EXPECT_FALSE(DecodeEmitterText(text, pasted, texture, error)) << added;
    // Clipboard messages name the field without a path. The texture pair is under "texture".
    EXPECT_EQ(error, expected) << added;
  }
}

namespace {

// Every extra away from its default; times and rates with no short binary form.
glfx::EmitterExtras Loaded() {
  // Every extra moved off its default. Several values sit at the top of their allowed ranges: a
  // count of 65536, an angle of 90, a drag of 1 and 64 rows.
  glfx::EmitterExtras x;
  x.blend = glfx::EmitterBlend::Subtractive;
  x.sort = glfx::EmitterSort::BackToFront;
  x.hasRate = true;
  // A third has no exact binary form, so the double must be written with enough digits to come
  // back bit for bit.
  x.rate = 1.0 / 3.0;
  x.burstCount = 2;
  // The fields are time, count, interval and cycles. 0.1 + 0.2 gives 0.30000000000000004 as a
  // double. Cycles of 0 repeat without end, so the interval must be at least 0.016.
  x.bursts[0] = {0.1 + 0.2, 65536, 0.016, 0};
  // A single cycle, so an interval of 0 is allowed here.
  x.bursts[1] = {2.0 / 3.0, 1, 0.0, 1};
  x.hasDuration = true;
  x.duration = 1.6;
  x.loop = false;
  x.delay = 0.048;
  x.prewarm = 60.0;
  x.lifeRandom = 12.5f;
  x.radiusRandom = 0.3f;
  // A cone, with radius, box size, angle and whether points lie on its surface.
  x.shape = {glfx::ShapeKind::Cone, 2.5f, {1.0f, 2.0f, 3.0f}, 90.0f, true};
  // -1e-7 is written as -1e-07, the form the version-2 test searches for.
  x.acceleration = {0.0f, 0.002f, -1e-7f};
  x.drag = 1.0f;
  x.hasNoise = true;
  x.noise = {0.05f, 0.125f};
  // Three colour keys at t 0, 0.1 and 1. The reader needs rising times and between 2 and 8 keys.
  x.colorKeyCount = 3;
  x.colorKeys[0] = {0.0f, D3DXCOLOR(1.0f, 1.0f, 1.0f, 0.0f)};
  x.colorKeys[1] = {0.1f, D3DXCOLOR(1.0f, 0.5f, 0.0f, 1.0f)};
  x.colorKeys[2] = {1.0f, D3DXCOLOR(0.25f, 0.0f, 0.0f, 0.0f)};
  x.hasColorRandom = true;
  x.colorRandom = D3DXCOLOR(0.0f, 0.3f, 1.0f, 0.5f);
  x.sizeKeyCount = 2;
  x.sizeKeys[0] = {0.25f, 0.0f};
  x.sizeKeys[1] = {0.75f, 3.5f};
  x.hasRotation = true;
  x.rotation = {{-45.0, 45.0}, {-720.0, 1.0 / 3.0}};
  x.hasFlipbook = true;
  // The fields are columns, rows, fps, random start and loop. 64 rows is the largest count
  // allowed.
  x.flipbook = {8, 64, 24.0, true, false};
  return x;
}

// Compares what Bytes leaves out: the extras of all 32 slots and the particle pool.
bool SameExtras(const EFFECT& a, const EFFECT& b) {
  for (int i = 0; i < EMITTER_MAX; ++i)
    if (!(a.aExtras[i] == b.aExtras[i])) return false;
  return a.particleMax == b.particleMax;
}

// 64-bit FNV-1a with its standard offset basis and prime. It pins a 14 KB text to one number in
// the test.
std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t h = 14695981039346656037ull;
  // XOR each byte, then multiply. Unsigned overflow wraps modulo 2^64, as FNV-1a expects.
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace

// An effect without extras is written as it was before extras existed, byte
// for byte, even when values behind switches that are off linger in memory.
TEST(EffectFile, AnEffectWithoutExtrasIsWrittenAsVersion1AsBefore) {
  const std::string text = Encoded(Sample());
  // The hash and the size together pin the version-1 text. Any change to spacing, order or number
  // formatting breaks them.
  EXPECT_EQ(Fnv1a(text), 0xdb0979c8888f52f4ull) << text;
  EXPECT_EQ(text.size(), 14238u);
  EFFECT lingering = Sample();
  lingering.aExtras[4].rate = 240.0;  // without hasRate
  lingering.aExtras[4].duration = 2.0;  // without hasDuration
  lingering.aExtras[4].noise.strength = 3.0f;  // without hasNoise
  lingering.aExtras[4].bursts[2].count = 50;  // past burstCount
  // Values behind switches that are off, and bursts past burstCount, must not reach the text or
  // change the version.
  EXPECT_EQ(Encoded(lingering), text);
}

// Extras and the pool go into version 2 and come back exactly: doubles bit
// for bit, only the extras that differ from their defaults written.
TEST(EffectFile, ExtrasRoundTripExactlyInVersion2) {
  EFFECT e = Sample();
  // Slot 3 holds every extra, and slot 31 holds one. This shows that only values that differ from
  // their defaults are written.
  e.aExtras[3] = Loaded();
  e.aExtras[31].drag = 0.25f;
  // 65536 is the top of the pool's range, and it is written as particle_max.
  e.particleMax = 65536;
  const std::string text = Encoded(e);
  const json doc = json::parse(text);
  EXPECT_EQ(doc["version"], 2);
  EXPECT_EQ(doc["particle_max"], 65536);
  EXPECT_EQ(doc["emitters"]["slots"][31]["extras"], json::parse(R"({"drag": 0.25})"));
  // Slot 0's extras are at their defaults, so it has no extras key at all.
  EXPECT_FALSE(doc["emitters"]["slots"][0].contains("extras"));
  const json& loaded = doc["emitters"]["slots"][3]["extras"];
  // An exact double comparison. One digit too few in the text would fail it.
  EXPECT_EQ(loaded["rate"].get<double>(), 1.0 / 3.0);
  EXPECT_EQ(loaded["bursts"][0], json::parse(R"({"time": 0.30000000000000004, "count": 65536, "interval": 0.016, "cycles": 0})"));
  EXPECT_EQ(loaded["shape"], json::parse(R"({"kind": "cone", "radius": 2.5, "size": [1, 2, 3], "angle": 90, "surface": true})"));
  EXPECT_EQ(loaded["noise"], json::parse(R"({"strength": 0.05, "frequency": 0.125})"));
  EXPECT_EQ(loaded["color_over_life"],
            json::parse(R"([{"t": 0, "color": [1, 1, 1, 0]}, {"t": 0.1, "color": [1, 0.5, 0, 1]},
                            {"t": 1, "color": [0.25, 0, 0, 0]}])"));
  EXPECT_EQ(loaded["color_random"], json::parse("[0, 0.3, 1, 0.5]"));
  EXPECT_EQ(loaded["size_over_life"], json::parse(R"([{"t": 0.25, "value": 0}, {"t": 0.75, "value": 3.5}])"));
  EXPECT_EQ(loaded["rotation"], json::parse(R"({"start": [-45, 45], "spin": [-720, 0.3333333333333333]})"));
  EXPECT_EQ(loaded["flipbook"],
            json::parse(R"({"columns": 8, "rows": 64, "fps": 24, "random_start": true, "loop": false})"));
  // Searched in the text because the formatting matters: floats in extras are written as 0.0 and
  // -1e-07, not as integers or as the double's digits.
  EXPECT_NE(text.find("\"acceleration\": [0.0, 0.002, -1e-07]"), std::string::npos) << text;
  EFFECT back;
  std::string error;
  ASSERT_TRUE(DecodeEffect(text, back, error)) << error;
  // SameExtras checks the extras and the pool, and Bytes checks the rest, so between them the
  // whole effect is covered.
  EXPECT_TRUE(SameExtras(back, e));
  EXPECT_EQ(Bytes(back), Bytes(e));

  // Each extra alone, and the pool alone, also comes back as it went.
  const std::vector<std::pair<const char*, std::function<void(EFFECT&)>>> alone = {
      {"blend", [](EFFECT& f) { f.aExtras[0].blend = glfx::EmitterBlend::Alpha; }},
      {"rate 0", [](EFFECT& f) { f.aExtras[0].hasRate = true; }},
      {"a burst", [](EFFECT& f) { f.aExtras[0].burstCount = 1; }},
      {"loop off", [](EFFECT& f) { f.aExtras[0].loop = false; }},
      {"a point on the surface", [](EFFECT& f) { f.aExtras[0].shape.surface = true; }},
      {"noise at its defaults", [](EFFECT& f) { f.aExtras[0].hasNoise = true; }},
      {"a random colour at its default", [](EFFECT& f) { f.aExtras[0].hasColorRandom = true; }},
      {"rotation at its defaults", [](EFFECT& f) { f.aExtras[0].hasRotation = true; }},
      {"a flipbook at its defaults", [](EFFECT& f) { f.aExtras[0].hasFlipbook = true; }},
      {"the pool", [](EFFECT& f) { f.particleMax = 4097; }},
  };
  // Each single change is enough to make the document version 2. This holds even for a switch set
  // to on with every value behind it at its default, such as a rate of 0.
  for (const auto& [what, change] : alone) {
    EFFECT one = Sample();
    change(one);
    const std::string written = Encoded(one);
    // The version must rise for each single change on its own, not only when all of them are set
    // together.
    EXPECT_EQ(json::parse(written)["version"], 2) << what;
    ASSERT_TRUE(DecodeEffect(written, back, error)) << what << ": " << error;
    EXPECT_TRUE(SameExtras(back, one)) << what;
  }

  // Extras at their defaults, spelled out, leave the emitter without extras.
  json spelled = json::parse(text);
  // Slot 3's extras are written out at their default values. The reader folds them back into an
  // emitter without extras.
  spelled["emitters"]["slots"][3]["extras"] =
      json::parse(R"({"blend": "effect", "sort": "none", "loop": true, "bursts": [], "delay": 0, "drag": 0,
                      "shape": {"kind": "point"}, "acceleration": [0, 0, 0]})");
  // With slot 31's extras and the pool removed too, nothing in the document differs from the
  // sample's defaults.
  spelled["emitters"]["slots"][31].erase("extras");
  spelled.erase("particle_max");
  ASSERT_TRUE(DecodeEffect(spelled.dump(), back, error)) << error;
  EXPECT_TRUE(SameExtras(back, Sample()));
  // Written again, the effect is version-1 text identical to the sample's.
  EXPECT_EQ(Encoded(back), Encoded(Sample())) << "written as version 1 again";
}

// Version 2 refuses what it does not know at every level and every value out
// of its range, naming the field; version 1 refuses the fields version 2 added.
TEST(EffectFile, Version2RefusesUnknownFieldsAndValuesOutOfRange) {
  EFFECT sample = Sample();
  sample.aExtras[3] = Loaded();
  // A pool inside 4096..65536, so that the version-2 document is read before any spoil is applied.
  sample.particleMax = 8192;
  const std::string good = Encoded(sample);
  struct Case {
    const char* what;
    std::function<void(json&)> spoil;
    // An empty string marks a case at the edge of a range that must still be read.
    const char* expected;  // the whole message; empty: the document is read
  };
  // Returns a reference into slot 3's extras, so a spoil can edit them in place.
  auto extras = [](json& d) -> json& { return d["emitters"]["slots"][3]["extras"]; };
  // The counts follow from Loaded: 2 bursts plus 15 makes 17, one too many, and plus 14 makes 16,
  // which is allowed. 2 size keys plus 7 makes 9, and plus 6 makes 8. Erasing index 1 twice leaves
  // one colour key. Setting key 1's t to 1.0 equals key 2's, so key 2 is named. 1e-50 becomes 0 as
  // a float, so "more than 0" is judged after rounding. The version-1 cases keep one of the two
  // new fields each.
  const std::vector<Case> cases = {
      {"unknown at the top", [](json& d) { d["future"] = 1; }, "future is not a known field"},
      {"unknown in emitters", [](json& d) { d["emitters"]["selected"] = 1; }, "emitters.selected is not a known field"},
      {"unknown in a slot", [](json& d) { d["emitters"]["slots"][0]["sparkle"] = 1; }, "emitters.slots[0].sparkle is not a known field"},
      {"unknown in the vectors", [](json& d) { d["globals"]["wind"] = {0, 0, 0}; }, "globals.wind is not a known field"},
      {"unknown in the scene", [](json& d) { d["scene"]["sky"] = 1; }, "scene.sky is not a known field"},
      {"unknown in the dome", [](json& d) { d["scene"]["dome"]["colour"] = 1; }, "scene.dome.colour is not a known field"},
      {"unknown in a grid", [](json& d) { d["scene"]["wall"]["height"] = 1; }, "scene.wall.height is not a known field"},
      {"unknown in a texture", [](json& d) { d["textures"][2]["size"] = 1; }, "textures[2].size is not a known field"},
      {"unknown in extras", [&](json& d) { extras(d)["colour"] = 1; }, "emitters.slots[3].extras.colour is not a known field"},
      {"unknown in a burst", [&](json& d) { extras(d)["bursts"][1]["repeat"] = 1; }, "emitters.slots[3].extras.bursts[1].repeat is not a known field"},
      {"unknown in the shape", [&](json& d) { extras(d)["shape"]["height"] = 1; }, "emitters.slots[3].extras.shape.height is not a known field"},
      {"unknown in the noise", [&](json& d) { extras(d)["noise"]["octaves"] = 1; }, "emitters.slots[3].extras.noise.octaves is not a known field"},
      {"the pool in version 1", [](json& d) { d["version"] = 1; d["emitters"]["slots"][3].erase("extras"); }, "particle_max needs version 2"},
      {"extras in version 1", [](json& d) { d["version"] = 1; d.erase("particle_max"); }, "emitters.slots[3].extras needs version 2"},
      {"version 3", [](json& d) { d["version"] = 3; }, "version 3 is newer than this editor reads (2)"},
      {"a pool below 4096", [](json& d) { d["particle_max"] = 4095; }, "particle_max must lie in 4096..65536"},
      {"a pool past 65536", [](json& d) { d["particle_max"] = 65537; }, "particle_max must lie in 4096..65536"},
      {"a pool of 4096", [](json& d) { d["particle_max"] = 4096; }, ""},
      {"a pool of 65536", [](json& d) { d["particle_max"] = 65536; }, ""},
      {"extras as a list", [&](json& d) { extras(d) = json::array(); }, "emitters.slots[3].extras must be an object"},
      {"an unknown blend", [&](json& d) { extras(d)["blend"] = "multiply"; }, "emitters.slots[3].extras.blend must be one of \"effect\", \"alpha\", \"additive\", \"subtractive\""},
      {"an unknown sort", [&](json& d) { extras(d)["sort"] = "front_to_back"; }, "emitters.slots[3].extras.sort must be one of \"none\", \"back_to_front\""},
      {"a negative rate", [&](json& d) { extras(d)["rate"] = -0.5; }, "emitters.slots[3].extras.rate must be at least 0"},
      {"a rate as text", [&](json& d) { extras(d)["rate"] = "fast"; }, "emitters.slots[3].extras.rate must be a number"},
      {"17 bursts", [&](json& d) { for (int i = 0; i < 15; ++i) extras(d)["bursts"].push_back(extras(d)["bursts"][1]); }, "emitters.slots[3].extras.bursts must hold 0 to 16 values"},
      {"16 bursts", [&](json& d) { for (int i = 0; i < 14; ++i) extras(d)["bursts"].push_back(extras(d)["bursts"][1]); }, ""},
      {"a burst before 0", [&](json& d) { extras(d)["bursts"][1]["time"] = -0.016; }, "emitters.slots[3].extras.bursts[1].time must be at least 0"},
      {"a burst of none", [&](json& d) { extras(d)["bursts"][1]["count"] = 0; }, "emitters.slots[3].extras.bursts[1].count must lie in 1..65536"},
      {"a burst past 65536", [&](json& d) { extras(d)["bursts"][1]["count"] = 65537; }, "emitters.slots[3].extras.bursts[1].count must lie in 1..65536"},
      {"a repeat faster than an update", [&](json& d) { extras(d)["bursts"][1]["interval"] = 0.015; extras(d)["bursts"][1]["cycles"] = 2; }, "emitters.slots[3].extras.bursts[1].interval must be at least 0.016 when cycles is not 1"},
      {"an endless repeat of no interval", [&](json& d) { extras(d)["bursts"][1]["cycles"] = 0; }, "emitters.slots[3].extras.bursts[1].interval must be at least 0.016 when cycles is not 1"},
      {"a repeat every update", [&](json& d) { extras(d)["bursts"][1]["interval"] = 0.016; extras(d)["bursts"][1]["cycles"] = 0; }, ""},
      {"one cycle of a short interval", [&](json& d) { extras(d)["bursts"][1]["interval"] = 0.001; }, ""},
      {"negative cycles", [&](json& d) { extras(d)["bursts"][1]["cycles"] = -1; }, "emitters.slots[3].extras.bursts[1].cycles must lie in 0..2147483647"},
      {"a duration of 0", [&](json& d) { extras(d)["duration"] = 0; }, "emitters.slots[3].extras.duration must be more than 0"},
      {"a negative delay", [&](json& d) { extras(d)["delay"] = -0.001; }, "emitters.slots[3].extras.delay must be at least 0"},
      {"a prewarm past 60", [&](json& d) { extras(d)["prewarm"] = 60.001; }, "emitters.slots[3].extras.prewarm must lie in 0..60"},
      {"loop as a number", [&](json& d) { extras(d)["loop"] = 0; }, "emitters.slots[3].extras.loop must be true or false"},
      {"a negative life range", [&](json& d) { extras(d)["life_random"] = -1; }, "emitters.slots[3].extras.life_random must be at least 0"},
      {"a negative radius range", [&](json& d) { extras(d)["radius_random"] = -0.5; }, "emitters.slots[3].extras.radius_random must be at least 0"},
      {"an unknown shape", [&](json& d) { extras(d)["shape"]["kind"] = "torus"; }, "emitters.slots[3].extras.shape.kind must be one of \"point\", \"sphere\", \"circle\", \"box\", \"cone\""},
      {"a shape as a number", [&](json& d) { extras(d)["shape"] = 1; }, "emitters.slots[3].extras.shape must be an object"},
      {"a negative shape radius", [&](json& d) { extras(d)["shape"]["radius"] = -1; }, "emitters.slots[3].extras.shape.radius must be at least 0"},
      {"a negative box edge", [&](json& d) { extras(d)["shape"]["size"][1] = -1; }, "emitters.slots[3].extras.shape.size[1] must be at least 0"},
      {"a cone past 90 degrees", [&](json& d) { extras(d)["shape"]["angle"] = 90.5; }, "emitters.slots[3].extras.shape.angle must lie in 0..90"},
      {"surface as text", [&](json& d) { extras(d)["shape"]["surface"] = "yes"; }, "emitters.slots[3].extras.shape.surface must be true or false"},
      {"a short acceleration", [&](json& d) { extras(d)["acceleration"].erase(2); }, "emitters.slots[3].extras.acceleration must hold 3 values"},
      {"drag past 1", [&](json& d) { extras(d)["drag"] = 1.5; }, "emitters.slots[3].extras.drag must lie in 0..1"},
      {"a negative drag", [&](json& d) { extras(d)["drag"] = -0.1; }, "emitters.slots[3].extras.drag must lie in 0..1"},
      {"a negative noise", [&](json& d) { extras(d)["noise"]["strength"] = -1; }, "emitters.slots[3].extras.noise.strength must be at least 0"},
      {"a noise of no frequency", [&](json& d) { extras(d)["noise"]["frequency"] = 0; }, "emitters.slots[3].extras.noise.frequency must be more than 0"},
      {"a frequency that is 0 as a float", [&](json& d) { extras(d)["noise"]["frequency"] = 1e-50; }, "emitters.slots[3].extras.noise.frequency must be more than 0"},
      {"unknown in a colour key", [&](json& d) { extras(d)["color_over_life"][1]["hue"] = 1; }, "emitters.slots[3].extras.color_over_life[1].hue is not a known field"},
      {"unknown in the rotation", [&](json& d) { extras(d)["rotation"]["axis"] = 1; }, "emitters.slots[3].extras.rotation.axis is not a known field"},
      {"unknown in the flipbook", [&](json& d) { extras(d)["flipbook"]["frames"] = 1; }, "emitters.slots[3].extras.flipbook.frames is not a known field"},
      {"one colour key", [&](json& d) { extras(d)["color_over_life"].erase(1); extras(d)["color_over_life"].erase(1); }, "emitters.slots[3].extras.color_over_life must hold 2 to 8 values"},
      {"nine size keys", [&](json& d) { for (int i = 0; i < 7; ++i) extras(d)["size_over_life"].push_back(json{{"t", 0.8 + 0.02 * i}, {"value", 1}}); }, "emitters.slots[3].extras.size_over_life must hold 2 to 8 values"},
      {"eight size keys", [&](json& d) { for (int i = 0; i < 6; ++i) extras(d)["size_over_life"].push_back(json{{"t", 0.8 + 0.02 * i}, {"value", 1}}); }, ""},
      {"colour keys out of order", [&](json& d) { extras(d)["color_over_life"][1]["t"] = 1.0; }, "emitters.slots[3].extras.color_over_life[2].t must be more than the key before it"},
      {"two size keys at one t", [&](json& d) { extras(d)["size_over_life"][1]["t"] = 0.25; }, "emitters.slots[3].extras.size_over_life[1].t must be more than the key before it"},
      {"a key past 1", [&](json& d) { extras(d)["size_over_life"][1]["t"] = 1.01; }, "emitters.slots[3].extras.size_over_life[1].t must lie in 0..1"},
      {"a key before 0", [&](json& d) { extras(d)["color_over_life"][0]["t"] = -0.1; }, "emitters.slots[3].extras.color_over_life[0].t must lie in 0..1"},
      {"a key without t", [&](json& d) { extras(d)["color_over_life"][0].erase("t"); }, "emitters.slots[3].extras.color_over_life[0].t is missing"},
      {"a colour past 1", [&](json& d) { extras(d)["color_over_life"][0]["color"][3] = 1.5; }, "emitters.slots[3].extras.color_over_life[0].color[3] must lie in 0..1"},
      {"a random colour of three", [&](json& d) { extras(d)["color_random"].erase(3); }, "emitters.slots[3].extras.color_random must hold 4 values"},
      {"a negative size", [&](json& d) { extras(d)["size_over_life"][0]["value"] = -0.5; }, "emitters.slots[3].extras.size_over_life[0].value must lie in 0..3.4028235e+38"},
      {"a spin of one end", [&](json& d) { extras(d)["rotation"]["spin"].erase(1); }, "emitters.slots[3].extras.rotation.spin must hold 2 values"},
      {"no columns", [&](json& d) { extras(d)["flipbook"]["columns"] = 0; }, "emitters.slots[3].extras.flipbook.columns must lie in 1..64"},
      {"65 rows", [&](json& d) { extras(d)["flipbook"]["rows"] = 65; }, "emitters.slots[3].extras.flipbook.rows must lie in 1..64"},
      {"a negative fps", [&](json& d) { extras(d)["flipbook"]["fps"] = -1; }, "emitters.slots[3].extras.flipbook.fps must lie in 0..1e+06"},
      {"unknown in version 1 still ignored", [](json& d) { d["version"] = 1; d.erase("particle_max"); d["emitters"]["slots"][3].erase("extras"); d["future"] = 1; }, ""},
  };
  // Slot 7's extras differ from the file, so a refused read that stored even part of the extras
  // shows in SameExtras.
  EFFECT before = Sample();
  before.aExtras[7].drag = 0.5f;  // what the editor holds, unlike the file
  for (const Case& c : cases) {
    json doc = json::parse(good);
    c.spoil(doc);
    EFFECT e = before;
    std::string error;
    const bool read = DecodeEffect(doc.dump(), e, error);
    // An empty expected message means the document must be read. A successful read changes `e`, so
    // the unchanged checks are skipped.
    if (*c.expected == '\0') {
      EXPECT_TRUE(read) << c.what << ": " << error;
      continue;
    }
    EXPECT_FALSE(read) << c.what;
    EXPECT_EQ(error, c.expected) << c.what;
    // Both comparisons are needed, because Bytes does not cover the extras or the pool.
    EXPECT_EQ(Bytes(e), Bytes(before)) << c.what << ": the effect changed";
    EXPECT_TRUE(SameExtras(e, before)) << c.what << ": the extras changed";
  }
}

// A float field is the float its text rounds to, rounded once: never the
// double nearest the text rounded again, which can be the other float when
// that double lies halfway. Times and rates keep the double nearest their
// text. Key times whose texts differ but round to one float are refused
// saying so, with both texts.
TEST(EffectFile, FloatsAreTheirTextRoundedOnceAndDoublesTheirOwn) {
  EFFECT sample = Sample();
  sample.aExtras[3] = Loaded();
  // Markers the writer gives as they are, each replaced by a text below: a
  // float in an object, in an array and in an array inside extras; a rate
  // and a time in an array of objects.
  sample.aEmitter[5].radius = 12345.5f;
  // A float inside an array. The two markers after it sit in extras: a float in an array there,
  // and a double.
  sample.gravity.y = 23456.5f;
  sample.aExtras[3].acceleration.z = 34567.5f;
  sample.aExtras[3].rate = 45678.5;
  // A double time inside an array of burst objects.
  sample.aExtras[3].bursts[1].time = 56789.5;
  // All five markers are exact decimals, so the writer gives each as written and each can be
  // replaced.
  const std::string file = Encoded(sample);
  const std::string clip = EncodeEmitterText(sample.aEmitter[5], {"a.png", "a"});
  // On a missing marker it reports the miss and returns the text unchanged, so the case fails on
  // its values rather than on a bad replace.
  auto replaced = [](std::string text, const char* marker, const std::string& with) {
    const std::size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    return at == std::string::npos ? text : text.replace(at, std::strlen(marker), with);
  };
  // memcpy copies the float's bits into an integer without breaking the aliasing rules.
  auto bits = [](float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
  };
  // 1 + 2^-24 lies exactly halfway between 1.0f and the next float, 1 + 2^-23.
  const double halfway = 1.0 + std::ldexp(1.0, -24);  // between 1 and the next float
  struct Case {
    const char* text;
    std::uint32_t floatBits;
    double asDouble;  // what a time or rate reads as; NAN: refused there (below 0)
  };
  // 0x3F800000 is 1.0f and 0x3F800001 is the next float. The negative texts read as floats but are
  // refused as a rate or time, which must be at least 0. 16777217 also lies halfway between two
  // floats and rounds to even.
  const Case cases[] = {
      // The double nearest each of these four is `halfway`; their floats differ.
      {"1.0000000596046448", 0x3F800001u, halfway},
      {"1.0000000596046447", 0x3F800000u, halfway},
      {"1.000000059604644775390625", 0x3F800000u, halfway},  // halfway itself: ties to even
      {"1.000000059604644775390626", 0x3F800001u, halfway},
      {"-1.0000000596046448", 0xBF800001u, NAN},
      {"16777217", 0x4B800000u, 16777217.0},                    // a whole number, rounded once too
      {"3.4028235e+38", 0x7F7FFFFFu, 3.4028235e38},           // FLT_MAX as a float, its own double as a rate
      {"0.30000000000000004", 0x3E99999Au, 0.1 + 0.2},
      {"1e-50", 0x00000000u, 1e-50},
      {"-1e-50", 0x80000000u, NAN},
  };
  for (const Case& c : cases) {
    std::string text = file;
    // All three float markers take the same text, so the object, array and extras paths must round
    // alike.
    for (const char* marker : {"12345.5", "23456.5", "34567.5"}) text = replaced(text, marker, c.text);
    EFFECT back;
    std::string error;
    // Every text here is a finite float, so it must be read in every place.
    ASSERT_TRUE(DecodeEffect(text, back, error)) << c.text << ": " << error;
    EXPECT_EQ(bits(back.aEmitter[5].radius), c.floatBits) << c.text << " in an object";
    EXPECT_EQ(bits(back.gravity.y), c.floatBits) << c.text << " in an array";
    EXPECT_EQ(bits(back.aExtras[3].acceleration.z), c.floatBits) << c.text << " in extras";
    EMITTER pasted{};
    glfx::EmitterExtras extras;
    EFFECT_TEXTURE texture;
    // The overload with extras. The clipboard must round the text the same way the file does.
    ASSERT_TRUE(DecodeEmitterText(replaced(clip, "12345.5", c.text), pasted, extras, texture, error)) << error;
    EXPECT_EQ(bits(pasted.radius), c.floatBits) << c.text << " on the clipboard";

    // The same texts as a rate and a burst's time: doubles, correctly rounded.
    text = replaced(replaced(file, "45678.5", c.text), "56789.5", c.text);
    // The rate and time markers replaced in a fresh copy of the file, so the float markers keep
    // their own values.
    const bool read = DecodeEffect(text, back, error);
    // Refused only where the case gives NaN, that is, where the text is below 0.
    EXPECT_EQ(read, !std::isnan(c.asDouble)) << c.text << ": " << error;
    if (!read) continue;
    // An exact double comparison. The double nearest the text must be kept without passing through
    // a float.
    EXPECT_EQ(back.aExtras[3].rate, c.asDouble) << c.text;
    EXPECT_EQ(back.aExtras[3].bursts[1].time, c.asDouble) << c.text;
  }

  // Key times: the colour keys' t are 0, then two markers; the size keys' two markers.
  json doc = json::parse(file);
  // A reference into the parsed document, so the key times can be set in place.
  json& x = doc["emitters"]["slots"][3]["extras"];
  // Four distinct times that are not otherwise in the document, so each can be found and replaced
  // in the dump.
  x["color_over_life"][1]["t"] = 0.123;
  x["color_over_life"][2]["t"] = 0.456;
  x["size_over_life"][0]["t"] = 0.321;
  x["size_over_life"][1]["t"] = 0.654;
  // An indent of one puts a space after each colon, and that layout must read as well as the
  // writer's own.
  const std::string keyed = doc.dump(1);
  // The start of the message for colour key 2. When the two texts differ, the cases add both of
  // them after it.
  const std::string colour = "emitters.slots[3].extras.color_over_life[2].t must be more than the key before it";
  const std::string size = "emitters.slots[3].extras.size_over_life[1].t must be more than the key before it";
  struct Keys {
    const char *first, *second;
    bool colourKeys;
    std::string expected;  // the whole message; empty: read
  };
  // Two texts that round to one float are refused, naming the second text and then the earlier
  // key's text in brackets. A long text is cut short and ends in "...". The same text twice, or a
  // falling pair, gives only the plain message. 0.50000006 is the next float after 0.5, so that
  // pair is read.
  const Keys keys[] = {
      {"0.5", "0.50000001", true, colour + ": 0.50000001 rounds to the same value as color_over_life[1].t (0.5)"},
      {"0.99999999", "1", false, size + ": 1 rounds to the same value as size_over_life[0].t (0.99999999)"},
      {"0.25", "0.250000000000000000000000000000000000001", false,
       size + ": 0.250000000000000000000000000... rounds to the same value as size_over_life[0].t (0.25)"},
      {"0.5", "5e-1", true, colour + ": 5e-1 rounds to the same value as color_over_life[1].t (0.5)"},
      {"0.5", "0.5", true, colour},  // one text: nothing more to say
      {"0.6", "0.5", true, colour},
      {"0.5", "0.50000006", true, ""},  // the next float after 0.5
  };
  for (const Keys& k : keys) {
    // The colour cases replace the markers of colour keys 1 and 2, the size cases those of size
    // keys 0 and 1.
    const std::string text = k.colourKeys ? replaced(replaced(keyed, "0.123", k.first), "0.456", k.second)
                                          : replaced(replaced(keyed, "0.321", k.first), "0.654", k.second);
    EFFECT back = Sample();
    std::string error;
    EXPECT_EQ(DecodeEffect(text, back, error), k.expected.empty()) << k.first << " " << k.second;
    // When the text is read, `error` must stay empty, as it started.
    EXPECT_EQ(error, k.expected);
  }
}

// Extras the reader would refuse are not written either, naming the field.
TEST(EffectFile, ExtrasOutOfRangeAreNotWritten) {
  // Each case spoils slot 6 in a way the reader refuses. A NaN delay is named as "nan", not given
  // as a range.
  const std::vector<std::tuple<const char*, std::function<void(glfx::EmitterExtras&)>, const char*>> cases = {
      {"drag", [](glfx::EmitterExtras& x) { x.drag = 2.0f; }, "emitters.slots[6].extras.drag must lie in 0..1"},
      {"a burst", [](glfx::EmitterExtras& x) { x.burstCount = 1; x.bursts[0].cycles = 3; }, "emitters.slots[6].extras.bursts[0].interval must be at least 0.016 when cycles is not 1"},
      {"a delay", [](glfx::EmitterExtras& x) { x.delay = NAN; }, "emitters.slots[6].extras.delay: nan is not a finite number"},
      {"keys out of order", [](glfx::EmitterExtras& x) { x.sizeKeyCount = 2; x.sizeKeys[0].t = 0.5f; x.sizeKeys[1].t = 0.5f; }, "emitters.slots[6].extras.size_over_life[1].t must be more than the key before it"},
      {"one colour key", [](glfx::EmitterExtras& x) { x.colorKeyCount = 1; }, "emitters.slots[6].extras.color_over_life must hold 2 to 8 values"},
  };
  for (const auto& [what, spoil, expected] : cases) {
    EFFECT e = Sample();
    spoil(e.aExtras[6]);
    // The sentinel shows that a refused write leaves the output text alone.
    std::string text = "unchanged", error;
    EXPECT_FALSE(EncodeEffect(e, text, error)) << what;
    EXPECT_EQ(error, expected) << what;
    EXPECT_EQ(text, "unchanged") << what;
  }
  // A pool below 4096 is refused by the writer too, with the same message the reader gives.
  EFFECT small = Sample();
  small.particleMax = 1024;
  std::string text, error;
  EXPECT_FALSE(EncodeEffect(small, text, error));
  EXPECT_EQ(error, "particle_max must lie in 4096..65536");
}

// An emitter on the clipboard carries its extras as the file does; text
// without extras gives an emitter without them.
TEST(EffectFile, AnEmitterOnTheClipboardCarriesItsExtras) {
  const EMITTER emitter = Sample().aEmitter[1];
  // The three-argument form puts the extras on the clipboard. The two-argument form gives none.
  const std::string with = EncodeEmitterText(emitter, {"a.png", "a"}, Loaded());
  const std::string without = EncodeEmitterText(emitter, {"a.png", "a"});
  // The clipboard's extras object must equal the file's object for a slot with the same extras.
  EXPECT_EQ(json::parse(with)["extras"], json::parse(Encoded([] {
                                                       EFFECT e = Sample();
                                                       e.aExtras[0] = Loaded();
                                                       return e;
                                                     }()))["emitters"]["slots"][0]["extras"]);
  EXPECT_EQ(without.find("extras"), std::string::npos);
  // Default extras passed in are left out, so the text is identical to the two-argument form.
  EXPECT_EQ(EncodeEmitterText(emitter, {"a.png", "a"}, glfx::EmitterExtras{}), without);

  struct Case {
    const char* what;
    std::string text;
    bool read;
    glfx::EmitterExtras expected;
    const char* error;
  };
  // Three spoilt texts: an unknown key inside extras, one beside them in the emitter, and a drag
  // out of range.
  json unknownInside = json::parse(with);
  unknownInside["extras"]["sparkle"] = 1;
  json unknownOutside = json::parse(with);
  unknownOutside["sparkle"] = 1;
  json badDrag = json::parse(with);
  badDrag["extras"]["drag"] = 3;
  // Beside the extras an unknown key is ignored, but inside them it is refused. The clipboard
  // names its fields from "extras." without a path.
  const Case cases[] = {
      {"with extras", with, true, Loaded(), ""},
      {"without extras", without, true, {}, ""},
      {"an unknown field beside them", unknownOutside.dump(), true, Loaded(), ""},
      {"an unknown field inside them", unknownInside.dump(), false, {}, "extras.sparkle is not a known field"},
      {"a drag out of range", badDrag.dump(), false, {}, "extras.drag must lie in 0..1"},
  };
  // A non-default drag the caller holds. A refused text must leave it there, and a read text must
  // replace it, even with defaults.
  glfx::EmitterExtras held;
  held.drag = 0.75f;  // what the caller holds before
  for (const Case& c : cases) {
    EMITTER pasted{};
    glfx::EmitterExtras extras = held;
    EFFECT_TEXTURE texture;
    std::string error;
    EXPECT_EQ(DecodeEmitterText(c.text, pasted, extras, texture, error), c.read) << c.what << ": " << error;
    // Read, the extras are exactly those in the text. Refused, they are what the caller held
    // before.
    EXPECT_TRUE(extras == (c.read ? c.expected : held)) << c.what;
    if (c.read) {
      EXPECT_EQ(std::memcmp(&pasted, &emitter, sizeof pasted), 0) << c.what;
    } else {
      EXPECT_EQ(error, c.error) << c.what;
    }
    // A caller that keeps no extras reads and refuses the same texts.
    EMITTER plain{};
    // The overload without extras reads the same texts, and refuses the ones whose extras are bad.
    EXPECT_EQ(DecodeEmitterText(c.text, plain, texture, error), c.read) << c.what;
  }
}

// Names of their own go into version 2 and come back; a slot's default name
// is never written, so an effect named only by default stays version 1, byte
// for byte. A bad name is refused naming the field, and nothing changes.
TEST(EffectFile, EmitterNamesRoundTripInVersion2AndBadOnesAreRefused) {
  const std::string plain = Encoded(Sample());
  EFFECT defaults = Sample();
  // Slot 2's default name is "Emitter 2". Set by hand, it is still not written, so the text
  // matches the plain one byte for byte.
  defaults.aName[2] = "Emitter 2";
  EXPECT_EQ(Encoded(defaults), plain) << "a default name is not written";

  // EMITTER_NAME_MAX copies of one character that takes three bytes in UTF-8. The 64-character
  // limit counts characters, not bytes.
  std::string longest;
  for (int i = 0; i < glfx::EMITTER_NAME_MAX; ++i) longest += "炎";
  EFFECT named = Sample();
  named.aName[3] = "煙 smoke";
  named.aName[0] = longest;
  // Slot 5 holds its own default, so it is not written and reads back empty.
  named.aName[5] = "Emitter 5";
  // Slot 6 holds slot 5's default, which counts as a name of its own and is written.
  named.aName[6] = "Emitter 5";  // another slot's default is a name of its own
  const std::string text = Encoded(named);
  const json doc = json::parse(text);
  EXPECT_EQ(doc["version"], 2);
  EXPECT_EQ(doc["emitters"]["slots"][3]["name"], "煙 smoke");
  EXPECT_EQ(doc["emitters"]["slots"][0]["name"], longest);
  EXPECT_FALSE(doc["emitters"]["slots"][5].contains("name"));
  EXPECT_FALSE(doc["emitters"]["slots"][1].contains("name"));
  EXPECT_EQ(doc["emitters"]["slots"][6]["name"], "Emitter 5");
  EFFECT back;
  std::string error;
  ASSERT_TRUE(DecodeEffect(text, back, error)) << error;
  EXPECT_EQ(Bytes(back), Bytes(named));
  // A name left out of the file reads back as an empty string.
  for (int i = 0; i < EMITTER_MAX; ++i) EXPECT_EQ(back.aName[i], i == 5 ? "" : named.aName[i]) << i;
  // Re-encoding what was read gives the same text, so no name moves into or out of the file.
  EXPECT_EQ(Encoded(back), text);

  // One character over the limit is refused, with the count given in brackets. A NUL kept by an
  // explicit length, and a newline, are both control characters. The version-1 case also removes
  // slot 0's name, so slot 3's is the first one met.
  const Spoilt cases[] = {
      {"empty", [](json& d) { d["emitters"]["slots"][3]["name"] = ""; },
       "emitters.slots[3].name must be 1 to 64 characters long (it has 0)"},
      {"65 characters", [&](json& d) { d["emitters"]["slots"][3]["name"] = longest + "x"; },
       "emitters.slots[3].name must be 1 to 64 characters long (it has 65)"},
      {"not text", [](json& d) { d["emitters"]["slots"][3]["name"] = 42; }, "emitters.slots[3].name must be text"},
      {"a zero character", [](json& d) { d["emitters"]["slots"][3]["name"] = std::string("a\0b", 3); },
       "emitters.slots[3].name must not hold a control character"},
      {"a line break", [](json& d) { d["emitters"]["slots"][3]["name"] = "smoke\nfire"; },
       "emitters.slots[3].name must not hold a control character"},
      {"in version 1", [](json& d) { d["version"] = 1; d["emitters"]["slots"].at(0).erase("name"); },
       "emitters.slots[3].name needs version 2"},
  };
  EFFECT before = Sample();
  before.aName[3] = "kept";
  for (const Spoilt& c : cases) {
    // `doc` is the version-2 document with names, so each case breaks only the one name it
    // targets.
    json spoilt = doc;
    c.spoil(spoilt);
    EFFECT e = before;
    EXPECT_FALSE(DecodeEffect(spoilt.dump(), e, error)) << c.what;
    EXPECT_EQ(error, c.expected) << c.what;
    EXPECT_EQ(Bytes(e), Bytes(before)) << c.what;
    // The name held before the refused read stays, as do the records that Bytes covers.
    EXPECT_EQ(e.aName[3], "kept") << c.what;
  }
}

// A view straight down is kept like any other (the camera takes another up
// axis for it); points too far apart, or too far out, for a camera's numbers
// are refused naming the field, and never written.
TEST(EffectFile, AViewStraightDownIsKeptAndOneBeyondACamerasNumbersIsRefused) {
  // The eye is directly above the point looked at, so the line of sight lies along the usual up
  // axis.
  EFFECT viewed = Sample();
  viewed.view.kept = true;
  viewed.view.eye = {0.0f, 10.0f, 0.0f};
  viewed.view.at = {0.0f, 0.0f, 0.0f};
  const std::string text = Encoded(viewed);
  EFFECT back;
  std::string error;
  ASSERT_TRUE(DecodeEffect(text, back, error)) << error;
  EXPECT_TRUE(back.view.kept);
  // The eye comes back as written.
  EXPECT_EQ(back.view.eye, viewed.view.eye);

  const json doc = json::parse(text);
  // 3e38 minus -3e38 is 6e38, past FLT_MAX. In the second case each value fits, but the look-at
  // translation is a dot product of the eye with a unit axis. Along the eye's own direction that
  // is about 1.73 times 3e38, also past FLT_MAX.
  const Spoilt cases[] = {
      {"a difference beyond a float",
       [](json& d) {
         d["view"]["eye"] = {3e38, 0, 0};
         d["view"]["at"] = {-3e38, 0, 0};
       },
       "view.at lies too far from view.eye (or both too far out) for a camera"},
      {"a view whose translation overflows", [](json& d) { d["view"]["eye"] = {3e38, 3e38, 3e38}; },
       "view.at lies too far from view.eye (or both too far out) for a camera"},
  };
  // Each case is refused with its whole message, and none leaves a kept view.
  ExpectViewsRefused(doc, cases);
  // The same points are refused by the writer. Its message is checked only for the words shown.
  viewed.view.eye = {3e38f, 0.0f, 0.0f};
  viewed.view.at = {-3e38f, 0.0f, 0.0f};
  std::string written;
  EXPECT_FALSE(EncodeEffect(viewed, written, error));
  EXPECT_NE(error.find("near enough for a camera"), std::string::npos) << error;
}

// A kept view goes into version 2 and comes back exactly; an effect without
// one stays version 1. A view a camera cannot take is refused naming the field.
TEST(EffectFile, AKeptViewRoundTripsInVersion2AndBadOnesAreRefused) {
  EFFECT viewed = Sample();
  viewed.view.kept = true;
  // Values with no short decimal form, so the view must be written with enough digits to come back
  // bit for bit.
  viewed.view.eye = {0.1f, 12.3456789f, -50.0f};
  viewed.view.at = {1.0f / 3.0f, 0.0f, 2.5f};
  viewed.view.fov = 47.25f;
  const std::string text = Encoded(viewed);
  const json doc = json::parse(text);
  EXPECT_EQ(doc["version"], 2);
  // The sample has no kept view, so it is written as version 1.
  EXPECT_EQ(json::parse(Encoded(Sample()))["version"], 1) << "no view, no version 2";
  EFFECT back;
  std::string error;
  ASSERT_TRUE(DecodeEffect(text, back, error)) << error;
  EXPECT_TRUE(back.view.kept);
  // A bitwise comparison. Every float of the eye and the point looked at must be exact.
  EXPECT_EQ(std::memcmp(&back.view.eye, &viewed.view.eye, sizeof back.view.eye), 0);
  EXPECT_EQ(std::memcmp(&back.view.at, &viewed.view.at, sizeof back.view.at), 0);
  EXPECT_EQ(back.view.fov, viewed.view.fov);
  // Re-encoding what was read gives the same text.
  EXPECT_EQ(Encoded(back), text);

  // These messages are checked whole. Erasing particle_max removes the pool, so the version-1 case
  // reaches the view.
  const Spoilt cases[] = {
      {"in version 1", [](json& d) { d["version"] = 1; d.erase("particle_max"); }, "view needs version 2"},
      {"not an object", [](json& d) { d["view"] = json::array(); }, "view must be an object"},
      {"an unknown field", [](json& d) { d["view"]["up"] = {0, 1, 0}; }, "view.up is not a known field"},
      {"no eye", [](json& d) { d["view"].erase("eye"); }, "view.eye is missing"},
      {"no field of view", [](json& d) { d["view"].erase("fov"); }, "view.fov is missing"},
      {"the eye on the point looked at", [](json& d) { d["view"]["at"] = d["view"]["eye"]; }, "view.at must differ from view.eye"},
      {"a field of view of 0", [](json& d) { d["view"]["fov"] = 0; }, "view.fov must lie in 0..180"},
      {"a field of view of 180", [](json& d) { d["view"]["fov"] = 180; }, "view.fov must be more than 0 and less than 180"},
      {"a short eye", [](json& d) { d["view"]["eye"].erase(2); }, "view.eye must hold 3 values"},
  };
  ExpectViewsRefused(doc, cases);
}
