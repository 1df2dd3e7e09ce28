// For diagnostics tests: a scratch working directory holding a data folder
// (with the editor's textures linked in, when asked), entered for the test
// and left afterwards, so the log the modules write lands there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

class ScratchDir {
 public:
  void Enter(bool withData, bool withTextures) {
    char templ[] = "/tmp/glimmerloom-diag-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    m_dir = templ;
    m_previous = std::filesystem::current_path();
    if (withData) std::filesystem::create_directory(m_dir / "data");
    if (withTextures)
      std::filesystem::create_directory_symlink(std::filesystem::path(GLIMMERLOOM_SOURCE_DIR) / "data" / "TEXTURE",
                                                m_dir / "data" / "TEXTURE");
    std::filesystem::current_path(m_dir);
  }
  void Leave() {
    if (m_dir.empty()) return;
    std::filesystem::current_path(m_previous);
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
    m_dir.clear();
  }
  const std::filesystem::path& path() const { return m_dir; }

  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  std::filesystem::path m_dir, m_previous;
};

}  // namespace testsupport
