// The effect the player plays, and the file it came from: when the file
// changes on disk the effect is loaded again and played from its start; a
// file that does not load leaves the one playing as it is.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include <glimmerloom/glfx.h>

namespace player {

// What a file looked like when last seen: a save in place changes its time
// or size, a save through a renamed temporary its inode too.
struct FileStamp {
  bool exists = false;
  std::int64_t seconds = 0, nanoseconds = 0, size = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);

class PlayedEffect {
 public:
  PlayedEffect(glfx_context* context, std::string path, std::uint32_t seed)
      : m_context(context), m_path(std::move(path)), m_seed(seed) {}
  ~PlayedEffect();
  PlayedEffect(const PlayedEffect&) = delete;
  PlayedEffect& operator=(const PlayedEffect&) = delete;

  // Loads the file; false with the reason when it does not load.
  bool Open(std::string& error);

  enum class Change { None, Reloaded, Failed };
  // Looks at the file: when it changed since it was last loaded or tried,
  // loads it and, if that works, plays the new effect from its start (same
  // seed). Failed keeps the old one playing; `message` says why. The same
  // bad file is not tried again until it changes.
  Change Check(std::string& message);

  glfx_effect* Effect() const { return m_effect; }
  glfx_instance* Instance() const { return m_instance; }
  const std::string& Path() const { return m_path; }

 private:
  bool Load(glfx_effect*& effect, glfx_instance*& instance, std::string& error) const;

  glfx_context* m_context;
  std::string m_path;
  std::uint32_t m_seed;
  FileStamp m_seen;
  glfx_effect* m_effect = nullptr;
  glfx_instance* m_instance = nullptr;
};

}  // namespace player
