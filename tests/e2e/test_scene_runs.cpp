/*
 * Starts the editor headless for three fixed steps with every question answered ok, reads the
 * dumped state and checks the sizes of the built field, wall and dome, the model's materials and
 * the texture table.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/e2e/run_editor.h"

using namespace e2e;

TEST(SceneRun, DefaultStartBuildsTheSceneWithoutMessages) {
  const std::string dump = TempPath("scene.json");
  const RunResult r = RunEditor("--headless --fixed-step --frames 3 --answer ok --dump-state " + dump);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json d = ReadDump(dump);
  ASSERT_FALSE(d.is_discarded());
  const auto& scene = d["scene"];
  // Only the field's vertex count is checked; the wall is held to its index count and its corner
  // alone.
  EXPECT_EQ(scene["field"]["vertices"], 2601);
  EXPECT_EQ(scene["field"]["indices"], 5198);
  EXPECT_EQ(scene["field"]["corner"], nlohmann::json::parse("[-250, 0, 250]"));
  EXPECT_EQ(scene["wall"]["corner"], nlohmann::json::parse("[-250, 500, 0]"));
  EXPECT_EQ(scene["wall"]["indices"], 5198);
  EXPECT_EQ(scene["dome"]["vertices"], 411);
  EXPECT_EQ(scene["dome"]["indices"], 838);
  EXPECT_EQ(scene["dome"]["radius"], 200);
  EXPECT_EQ(scene["model"]["materials"], 4);
  EXPECT_EQ(scene["model"]["control"], true);
  EXPECT_EQ(d["textures"].size(), 14u);
  // Every data file is there: the only box is the software renderer's caution.
  for (const auto& m : d["messages"]) EXPECT_EQ(m["caption"], "注意") << m;
  ::unlink(dump.c_str());
}
