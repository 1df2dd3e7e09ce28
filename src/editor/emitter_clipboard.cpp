#include "editor/emitter_clipboard.h"

#include <string>

#include "editor/effect_file.h"
#include "particle/effect_instance.h"
#include "particle/emitter.h"
#include "particle/particle.h"
#include "platform/os/os.h"
#include "frame/panel_refresh.h"

namespace {

const char* const CAPTION = "Glimmerloom ver1.01";

EMITTER* EditedEmitter() {
  const int nIndex = GetEditEmitterIndex();
  return nIndex >= 0 && nIndex < EMITTER_MAX ? &GetEmitter()[nIndex] : nullptr;
}

void Refuse(const std::string& why) {
  const std::string text = "貼り付けできません\n(" + why + ")";
  plat::MessageBox(nullptr, text.c_str(), CAPTION, plat::MB_OK | plat::MB_ICONWARNING);
}

// Where the pasted emitter's texture is in this editor's table: by the
// texture's source file, then its name, then the index as it stands. -1 when
// none of them names a texture here.
int LocalTexture(const EFFECT_TEXTURE& texture, int index) {
  for (int i = 0; i < g_nTextureCount; ++i)
    if (!texture.file.empty() && texture.file == GetParticleTextureSource(i)) return i;
  for (int i = 0; i < g_nTextureCount; ++i)
    if (!texture.name.empty() && g_apTextureName[i] && texture.name == g_apTextureName[i]) return i;
  if (texture.file.empty() && texture.name.empty() && index >= 0 && index < g_nTextureCount) return index;
  return -1;
}

}  // namespace

void CopyEmitter() {
  const EMITTER* pEmitter = EditedEmitter();
  if (!pEmitter) return;
  EFFECT_TEXTURE texture;
  const int t = pEmitter->textureIndex;
  if (t >= 0 && t < g_nTextureCount) {
    texture.file = GetParticleTextureSource(t);
    texture.name = g_apTextureName[t] ? g_apTextureName[t] : "";
  }
  plat::SetClipboardText(EncodeEmitterText(*pEmitter, texture, GetLiveEffect().aExtras[GetEditEmitterIndex()]));
}

void CutEmitter() {
  EMITTER* pEmitter = EditedEmitter();
  if (!pEmitter) return;
  CopyEmitter();
  EMITTER freed = *pEmitter;
  freed.inUse = 0;
  PutEmitter(GetEditEmitterIndex(), freed);
  // The extras went to the clipboard with the emitter; the free slot keeps
  // none, and its name goes back to the slot's default (the text holds no name).
  GetLiveEffect().aExtras[GetEditEmitterIndex()] = {};
  SetEmitterName(GetEditEmitterIndex(), "");
  SetEmitterPanelRefresh(true);
}

bool PasteEmitter() {
  EMITTER* pEmitter = EditedEmitter();
  if (!pEmitter) return false;
  EMITTER pasted{};
  glfx::EmitterExtras extras;
  EFFECT_TEXTURE texture;
  std::string error;
  if (!DecodeEmitterText(plat::GetClipboardText(), pasted, extras, texture, error)) {
    Refuse(error);
    return false;
  }
  const int t = LocalTexture(texture, pasted.textureIndex);
  if (t < 0) {
    Refuse("textureIndex: " + (texture.name.empty() ? std::to_string(pasted.textureIndex) : texture.name) +
           " is not in this editor's texture table");
    return false;
  }
  pasted.textureIndex = t;
  // Record and extras together, so the paste stays one step; text without
  // extras leaves the slot without any.
  PutEmitter(GetEditEmitterIndex(), pasted);
  GetLiveEffect().aExtras[GetEditEmitterIndex()] = extras;
  // The text holds no name: the pasted emitter is the slot's default one.
  SetEmitterName(GetEditEmitterIndex(), "");
  SetEmitterPanelRefresh(true);
  return true;
}
