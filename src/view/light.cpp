#include "view/light.h"

#include "platform/math/d3dx_math.h"
#include "frame/renderer.h"

namespace {

// Ambient material source as the scene has always set it. It names none of
// the colour sources; the device then takes the material's own ambient.
constexpr DWORD AMBIENT_MATERIAL_SOURCE = 0xFF0000FF;

}  // namespace

void InitLight() { InitLightOn(GetDevice()); }

void InitLightOn(GfxDevice* pDevice) {
  if (pDevice == nullptr) return;

  D3DLIGHT9 light = {};  // every field, ranges and angles included, starts at 0
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Ambient = {0.6f, 0.4f, 0.4f, 1.0f};
  light.Position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  // Down and toward +z.
  const D3DXVECTOR3 vecDir(0.0f, -1.0f, 1.0f);
  D3DXVec3Normalize(&light.Direction, &vecDir);

  pDevice->SetLight(0, &light);
  pDevice->LightEnable(0, TRUE);
  pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
  pDevice->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, AMBIENT_MATERIAL_SOURCE);
  pDevice->SetRenderState(D3DRS_SPECULARENABLE, 0xFFFFFFFF);
}

void UninitLight() {}

void UpdateLight() {}
