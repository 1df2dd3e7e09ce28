// The emitter file between memory and disk, apart from the commands that
// move it, so that tests and fuzzers reach it without the rest of the editor.
#include <cstdio>

#include "editor/emitter_file.h"

bool ReadEmitterFile(const char* path, std::size_t maxBytes, EmitterFileData& data, std::size_t* pRead) {
  std::FILE* pFile = plat::OpenFileForReading(path);
  if (pFile == nullptr) return false;
  std::uint8_t bytes[EMITTER_FILE_SIZE];
  const std::size_t want = maxBytes < EMITTER_FILE_SIZE ? maxBytes : EMITTER_FILE_SIZE;
  const std::size_t got = std::fread(bytes, 1, want, pFile);
  std::fclose(pFile);
  DecodeEmitterFile(bytes, got, data);
  if (pRead) *pRead = got;
  return true;
}

bool WriteEmitterFile(const char* path, const EmitterFileData& data, std::string& error) {
  std::uint8_t bytes[EMITTER_FILE_SIZE];
  EncodeEmitterFile(data, bytes);
  // As every document: what was there stays whole when the write fails.
  if (plat::WriteFileReplacing(path, std::string(reinterpret_cast<const char*>(bytes), EMITTER_FILE_SIZE), error))
    return true;
  // The reason alone: the caller's box names the file.
  const std::string prefix = std::string(path) + ": ";
  if (error.rfind(prefix, 0) == 0) error.erase(0, prefix.size());
  return false;
}

std::string QuickSaveFileName(const plat::LocalTime& t) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "emitter%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return std::string(stamp) + ".bin";
}

