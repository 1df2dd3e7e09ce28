// Bad files and hostile input given to the real editor: each is refused with
// a message naming it, and nothing crashes or is reported as done when it
// was not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "tests/e2e/run_editor.h"

using namespace e2e;

namespace {

// A script file with `text`; returns its path.
std::string Script(const std::string& name, const std::string& text) {
  const std::string path = TempPath(name);
  WriteFile(path, text);
  return path;
}

}  // namespace

TEST(HardeningRun, WritesOntoAFullDeviceFailWithTheFileNamed) {
  struct Case {
    const char* what;
    std::string args;
  };
  // The screenshot is scripted at frame 2 of a 3-frame run, so the write to /dev/full (where every
  // write fails with ENOSPC) happens mid-run rather than at the end.
  const std::string late = Script("full.txt", "@2 screenshot /dev/full\n");
  const Case cases[] = {
      {"screenshot at the end", "--screenshot /dev/full"},
      {"dump at the end", "--dump-state /dev/full"},
      {"scripted screenshot", "--script " + late},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = RunEditor("--headless --fixed-step --frames 3 --answer ok " + c.args);
    // A failed write must give exit code 2, even though every frame was drawn.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("cannot write /dev/full: No space left on device"), std::string::npos) << r.err;
  }
  ::unlink(late.c_str());
}

TEST(HardeningRun, BadScriptsStopTheRunBeforeItStarts) {
  const std::string big = TempPath("big.txt");
  {
    // Each line is 2 + 1022 + 1 = 1025 bytes, and 16385 lines make 16,794,625 bytes. That is just
    // over 16 MiB (16,777,216), so only the size limit refuses it.
    std::string line = "# " + std::string(1022, 'x') + "\n";
    std::string text;
    for (int i = 0; i < 16 * 1024 + 1; ++i) text += line;
    WriteFile(big, text);
  }
  struct Case {
    const char* what;
    std::string args;
    const char* message;
  };
  // Each message is matched as a substring of stderr, so the quoted value and line number in it
  // must match exactly.
  const Case cases[] = {
      {"a device, not a file", "--script /dev/zero", "\"/dev/zero\" is not a regular file"},
      {"a directory", "--script /tmp", "\"/tmp\" is not a regular file"},
      {"over 16 MiB", "--script " + big, "is larger than 16 MiB"},
      {"a coordinate past the range", "--script " + Script("far.txt", "@1 mouse move 0 2147483647\n"),
       "script line 1: y \"2147483647\" is out of range -32768..32767"},
      {"a wheel delta past the range", "--script " + Script("wheel.txt", "@1 wheel 2147483647\n@1 wheel 1\n"),
       "script line 1: wheel delta \"2147483647\" is out of range -32768..32767"},
      {"a screenshot after the last frame", "--script " + Script("late.txt", "@3 dump a.json\n@100 screenshot x.png\n"),
       "script line 2: screenshot at frame 100 comes after the last frame (--frames 5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case runs with --frames 5; the late-screenshot case depends on that limit to place
    // frame 100 past the end.
    const RunResult r = RunEditor("--headless --fixed-step --frames 5 --answer ok " + c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  ::unlink(big.c_str());
}

// The model file of the data folder replaced by files that used to take the
// editor down: each is a load message with its code, and the run goes on.
TEST(HardeningRun, MalformedModelFileIsALoadMessageAndTheEditorRunsOn) {
  namespace fs = std::filesystem;
  const fs::path dir = TempPath("data-copy");
  // The copy is cleared first because fs::copy without an overwrite option fails on files left by
  // an earlier run.
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(fs::path(GLIMMERLOOM_SOURCE_DIR) / "data", dir / "data", fs::copy_options::recursive);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"non-finite positions",
       "xof 0303txt 0032\nMesh{3;nan;inf;inf,9;0;0;0;0;0;1;3;0,1,2;MeshMaterialList{1;1;0;}}"},
      {"a face without indices", "xof 0303txt 0032\nMesh{3;0;0;0;0;0;0,.0;1;0;2;0,1;2,}"},
      {"999999999 vertices", "xof 0303txt 0032\nMesh {\n 999999999;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n"
                             " 0.0;1.0;0.0;;\n 1;\n 3;0,1,2;;\n}\n"},
  };
  const std::string dump = TempPath("model.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only this one model file changes between cases; the rest of the copied data folder stays
    // intact.
    WriteFile((dir / "data" / "MODEL" / "tank000.x").string(), c.bytes);
    // The shell changes into the copy before starting the binary, so the relative data folder is
    // the one holding the replaced model.
    const std::string cmd = "cd '" + dir.string() + "' && '" GLIMMERLOOM_BINARY
                            "' --headless --fixed-step --frames 5 --answer ok --dump-state '" + dump +
                            "' >/dev/null 2>'" + TempPath("model-err.txt") + "'";
    const int status = std::system(cmd.c_str());
    const std::string err = ReadFile(TempPath("model-err.txt"));
    // If the process did not exit normally, a signal ended it, which is the crash this test guards
    // against.
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    EXPECT_NE(err.find("MessageBox:  XFILE LOAD ERROR!!  |  data\\MODEL\\tank000.x \\n ERROR CODE : 0x88760b59"),
              std::string::npos)
        << err;
    // A dump reporting frame 5 shows that every frame still ran after the load message.
    EXPECT_EQ(JsonNumber(ReadFile(dump), "frame"), 5);
  }
  fs::remove_all(dir);
  ::unlink(dump.c_str());
}
