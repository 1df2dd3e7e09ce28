// Effect documents (and emitters as the clipboard carries them) of any bytes: the reader refuses them with a message and
// leaves the effect as it was, or gives an effect that writes and reads back
// the same, never a crash or a half-changed effect.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "editor/effect_file.h"

namespace {

bool SameEmitters(const EFFECT& a, const EFFECT& b) {
  for (int i = 0; i < EMITTER_MAX; ++i)
    if (!(a.aExtras[i] == b.aExtras[i])) return false;
  return std::memcmp(a.aEmitter, b.aEmitter, sizeof a.aEmitter) == 0 && a.nEmitterNum == b.nEmitterNum &&
         a.nEditIndex == b.nEditIndex && a.textures.size() == b.textures.size() && a.particleMax == b.particleMax;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EFFECT before;
  before.nEmitterNum = 7;
  before.aEmitter[3].life = 1234;
  before.textures.push_back({"a.png", "a.png"});
  EFFECT effect = before;
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The same bytes as an emitter on the clipboard: refused with a message and
  // nothing changed, or an emitter that writes and reads back the same.
  EMITTER emitter = before.aEmitter[3];
  glfx::EmitterExtras extras;
  extras.drag = 0.5f;
  const glfx::EmitterExtras extrasBefore = extras;
  EFFECT_TEXTURE texture{"kept", "kept"};
  if (!DecodeEmitterText(text, emitter, extras, texture, error)) {
    if (error.empty() || std::memcmp(&emitter, &before.aEmitter[3], sizeof emitter) != 0 || texture.file != "kept" ||
        !(extras == extrasBefore))
      std::abort();
  } else {
    EMITTER again{};
    glfx::EmitterExtras againExtras;
    EFFECT_TEXTURE againTexture;
    if (!DecodeEmitterText(EncodeEmitterText(emitter, texture, extras), again, againExtras, againTexture, error) ||
        std::memcmp(&again, &emitter, sizeof again) != 0 || againTexture.file != texture.file ||
        !(againExtras == extras))
      std::abort();
  }
  error.clear();

  if (!DecodeEffect(text, effect, error)) {
    if (error.empty() || !SameEmitters(effect, before)) std::abort();
    return 0;
  }
  // What was read writes, and reads back as the same effect.
  std::string written;
  if (!EncodeEffect(effect, written, error)) std::abort();
  EFFECT again;
  if (!DecodeEffect(written, again, error) || !SameEmitters(again, effect)) std::abort();
  return 0;
}
