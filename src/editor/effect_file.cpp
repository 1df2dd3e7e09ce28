/*
 * Reads a whole effect file up to EFFECT_FILE_MAX_BYTES and decodes it, or encodes an effect and
 * writes it through WriteFileKeeping. Decode and encode failures get the path prefixed to the
 * message.
 */
#include "editor/effect_file.h"

#include "platform/os/system.h"

bool ReadEffectFile(const std::string& path, EFFECT& effect, std::string& error) {
  std::string text, why;
  if (!plat::ReadWholeFile(path, EFFECT_FILE_MAX_BYTES, text, error)) return false;
  if (!DecodeEffect(text, effect, why)) {
    error = path + ": " + why;
    return false;
  }
  return true;
}

bool WriteEffectFile(const std::string& path, const EFFECT& effect, std::string& error, plat::WriteOutcome* outcome) {
  std::string text, why;
  // Reset to Failed first, so an encode failure reports Failed to the caller.
  if (outcome) *outcome = plat::WriteOutcome::Failed;
  if (!EncodeEffect(effect, text, why)) {
    error = path + ": " + why;
    return false;
  }
  const plat::WriteOutcome result = plat::WriteFileKeeping(path, text, error);
  if (outcome) *outcome = result;
  return result == plat::WriteOutcome::Written;
}
