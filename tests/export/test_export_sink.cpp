// The export's output moves into place as one step: when a target turns out
// to be taken at the end, every file already moved goes back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "export/export_sink.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(ExportSink, AFrameThatCannotBePutInPlaceLeavesEveryOlderFrame) {
  const std::string dir =
      (fs::temp_directory_path() / ("glimmerloom-sink-" + std::to_string(::getpid()))).string();
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (int i = 0; i < 3; ++i) std::ofstream(dir + "/" + exporting::FrameFileName(i, 3)) << "old " << i;

  exporting::ExportPlan plan;
  plan.kind = plat::ExportKind::Frames;
  plan.path = dir;
  plan.width = plan.height = 4;
  plan.frames = 3;
  exporting::ExportSink sink(plan);
  std::string error;
  ASSERT_TRUE(sink.Start(error)) << error;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(sink.Push(std::vector<std::uint8_t>(4 * 4 * 4, 0x80)));
  // Taken by a folder while the run went on: the first frame was already set aside when this shows.
  fs::remove(dir + "/frame_0001.png");
  fs::create_directories(dir + "/frame_0001.png");
  EXPECT_FALSE(sink.Finish(error));
  EXPECT_NE(error.find("frame_0001.png"), std::string::npos) << error;

  EXPECT_EQ(Slurp(dir + "/frame_0000.png"), "old 0");
  EXPECT_EQ(Slurp(dir + "/frame_0002.png"), "old 2");
  EXPECT_TRUE(fs::is_directory(dir + "/frame_0001.png"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"frame_0000.png", "frame_0001.png", "frame_0002.png"}));
  fs::remove_all(dir);
}
