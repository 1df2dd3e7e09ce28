/*
 * Checks that the README's Controls section lists every key and mouse control that the program's
 * sources read. The sources under several src directories are scanned as plain text for DIK_ names
 * and for the three mouse calls, then each one found is looked up, in backticks, in the section.
 * Each key name must also be one that KeyCodeFromName recognises.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/input/keycodes.h"

namespace {

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The README's "## Controls" section, up to the next heading of its level.
std::string ControlsSection() {
  const std::string readme = Slurp(std::filesystem::path(GLIMMERLOOM_SOURCE_DIR) / "README.md");
  // The search includes the leading newline so that the heading must start a line; the section
  // text begins at that newline.
  const std::size_t start = readme.find("\n## Controls\n");
  // An empty result makes the test's first assertion fail.
  if (start == std::string::npos) return "";
  // Searching from start + 1 skips the section's own newline, and "\n## " does not match "### ",
  // so only a heading of the same level ends the section.
  const std::size_t end = readme.find("\n## ", start + 1);
  return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

// Every key the editor's modules ask the keyboard about, and every mouse
// control they read, is listed in the README under its script name.
TEST(ReadmeControls, ListEveryBoundKeyAndMouseControl) {
  const std::string controls = ControlsSection();
  ASSERT_FALSE(controls.empty()) << "README.md has no Controls section";

  std::set<std::string> keys;
  bool left = false, right = false, wheel = false;
  // The capture group keeps the name after DIK_, which is the form looked up in the README and in
  // KeyCodeFromName.
  const std::regex keyToken(R"(DIK_([A-Z0-9_]+))");
  for (const char* dir : {"shell", "view", "particle", "scene", "editor", "diagnostics"}) {
    const std::filesystem::path root = std::filesystem::path(GLIMMERLOOM_SOURCE_DIR) / "src" / dir;
    // Directories that do not exist are skipped rather than failing the scan.
    if (!std::filesystem::exists(root)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (entry.path().extension() != ".cpp") continue;
      const std::string text = Slurp(entry.path());
      for (std::sregex_iterator it(text.begin(), text.end(), keyToken), end; it != end; ++it) keys.insert((*it)[1]);
      // A mouse control counts as used if any .cpp file contains the exact call text.
      left = left || text.find("GetMousePress(0)") != std::string::npos;
      right = right || text.find("GetMousePress(1)") != std::string::npos;
      wheel = wheel || text.find("GetMouseWheel()") != std::string::npos;
    }
  }
  // Guards against a scan that finds nothing, which would otherwise pass trivially.
  ASSERT_TRUE(keys.count("SPACE") && keys.count("W")) << "the scan found the bindings";
  for (const std::string& key : keys) {
    EXPECT_NE(controls.find("`" + key + "`"), std::string::npos) << "README Controls lacks " << key;
    EXPECT_GE(plat::KeyCodeFromName(key), 0) << key << " is not a script key name";
  }
  // ESCAPE must be listed whether or not the scan found it.
  EXPECT_NE(controls.find("`ESCAPE`"), std::string::npos);
  if (left) {
    EXPECT_NE(controls.find("`left`"), std::string::npos);
  }
  if (right) {
    EXPECT_NE(controls.find("`right`"), std::string::npos);
  }
  if (wheel) {
    EXPECT_NE(controls.find("`wheel`"), std::string::npos);
  }
}
