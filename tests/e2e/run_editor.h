// Runs the editor binary headless and collects what it leaves behind.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <stb_image.h>

namespace e2e {

struct RunResult {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

inline std::string TempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  static const std::string base = std::string(dir ? dir : "/tmp") + "/glimmerloom-test-" + std::to_string(::getpid()) + "-";
  return base + name;
}

// An empty folder of its own for one test.
inline std::string FreshDir(const std::string& name) {
  const std::string dir = TempPath(name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs `program` in `dir` with `args` appended to its command line as they
// are, `env` put in front; its standard output and error are kept in
// `outputs` (a file name prefix).
inline RunResult RunProgram(const std::string& program, const std::string& dir, const std::string& args,
                            const std::string& env, const std::string& outputs) {
  const std::string errPath = outputs + "stderr.txt", outPath = outputs + "stdout.txt";
  const std::string cmd = "cd '" + dir + "' && " + env + " '" + program + "' " + args + " >'" + outPath + "' 2>'" +
                          errPath + "'";
  RunResult r;
  const int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = ReadFile(errPath);
  r.out = ReadFile(outPath);
  return r;
}

// The editor from the source folder, where data/ is.
inline RunResult RunEditor(const std::string& args, const std::string& env = "") {
  return RunProgram(GLIMMERLOOM_BINARY, GLIMMERLOOM_SOURCE_DIR, args, env, TempPath(""));
}

// Pixels of `channels` bytes each (3: RGB, 4: RGBA), rows top first.
struct Image {
  int w = 0, h = 0;
  int channels = 3;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * w + x) * channels]; }
};

inline Image LoadPng(const std::string& path, int channels = 3) {
  Image img;
  img.channels = channels;
  int n = 0;
  unsigned char* data = stbi_load(path.c_str(), &img.w, &img.h, &n, channels);
  if (data) {
    img.rgb.assign(data, data + static_cast<std::size_t>(img.w) * img.h * channels);
    stbi_image_free(data);
  }
  return img;
}

// A state dump, parsed; null when the file is missing or not JSON.
inline nlohmann::json ReadDump(const std::string& path) {
  return nlohmann::json::parse(ReadFile(path), nullptr, false);
}

// The number after "key": in a JSON text (first occurrence), or -1.
inline long long JsonNumber(const std::string& json, const std::string& key) {
  const auto at = json.find("\"" + key + "\":");
  if (at == std::string::npos) return -1;
  return std::atoll(json.c_str() + at + key.size() + 3);
}

}  // namespace e2e
