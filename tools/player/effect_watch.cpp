/*
 * Keeps one loaded effect and its running instance tied to a file on disk, and loads it again when
 * the file's stat stamp changes. Open and Check both build a new effect and instance through Load
 * first, and only then destroy and replace the current pair, so a failed load leaves the playing
 * pair untouched. m_seen is recorded before each load attempt, so a file that fails to load is not
 * tried again until its stamp changes once more.
 */
#include "effect_watch.h"

#include <sys/stat.h>

namespace player {

FileStamp StampOf(const std::string& path) {
  FileStamp s;
  struct stat st {};
  // A path that stat cannot read gives the default stamp with exists false, so a missing file
  // compares equal to itself on every later check.
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.seconds = st.st_mtim.tv_sec;
  s.nanoseconds = st.st_mtim.tv_nsec;
  s.size = st.st_size;
  s.inode = st.st_ino;
  return s;
}

PlayedEffect::~PlayedEffect() {
  glfx_instance_destroy(m_instance);
  glfx_effect_destroy(m_effect);
}

bool PlayedEffect::Load(glfx_effect*& effect, glfx_instance*& instance, std::string& error) const {
  glfx_error e{};
  effect = nullptr;
  instance = nullptr;
  if (glfx_effect_load_file(m_context, m_path.c_str(), &effect, &e) != GLFX_OK) {
    error = e.message;
    return false;
  }
  glfx_instance_desc desc{};
  desc.seed = m_seed;
  if (const glfx_result r = glfx_instance_create(effect, &desc, &instance); r != GLFX_OK) {
    error = m_path + ": " + glfx_result_string(r);
    // Only the effect was made so far, so it alone is destroyed; both outputs end null on any
    // failure.
    glfx_effect_destroy(effect);
    effect = nullptr;
    return false;
  }
  return true;
}

bool PlayedEffect::Open(std::string& error) {
  m_seen = StampOf(m_path);
  glfx_effect* effect = nullptr;
  glfx_instance* instance = nullptr;
  if (!Load(effect, instance, error)) return false;
  glfx_instance_destroy(m_instance);
  glfx_effect_destroy(m_effect);
  m_effect = effect;
  m_instance = instance;
  return true;
}

PlayedEffect::Change PlayedEffect::Check(std::string& message) {
  const FileStamp now = StampOf(m_path);
  if (now == m_seen) return Change::None;
  m_seen = now;
  if (!now.exists) {
    message = m_path + ": the file is gone; still playing what was loaded";
    return Change::Failed;
  }
  glfx_effect* effect = nullptr;
  glfx_instance* instance = nullptr;
  std::string error;
  if (!Load(effect, instance, error)) {
    message = error + " (still playing what was loaded before)";
    return Change::Failed;
  }
  // The old effect goes after its instance.
  glfx_instance_destroy(m_instance);
  glfx_effect_destroy(m_effect);
  m_effect = effect;
  m_instance = instance;
  message = m_path + ": loaded again";
  return Change::Reloaded;
}

}  // namespace player
