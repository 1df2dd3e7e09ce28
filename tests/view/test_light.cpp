/*
 * Checks that InitLightOn fully overwrites light 0 with a directional light pointing down and
 * forward, enables it, and sets three lighting render states. A second test checks that the light
 * lifecycle calls return without faulting when no device exists.
 */
#include <gtest/gtest.h>

#include "view/light.h"

namespace {

TEST(Light, InitSetsLightZeroAndTheLightingStates) {
  GfxDevice* device = new GfxDevice();
  // Something left in the light's fields by earlier use must be cleared.
  D3DLIGHT9 stale;
  // These stale fields are set to nonzero values so that the later zero checks prove InitLightOn
  // clears every field, not only the ones it assigns.
  stale.Type = D3DLIGHT_SPOT;
  stale.Range = 100;
  stale.Theta = 0.5f;
  stale.Attenuation1 = 2;
  device->SetLight(0, &stale);

  InitLightOn(device);

  D3DLIGHT9 light;
  ASSERT_EQ(device->GetLight(0, &light), S_OK);
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(light.Diffuse, (D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(light.Specular, (D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(light.Ambient, (D3DCOLORVALUE{0.6f, 0.4f, 0.4f, 1.0f}));
  EXPECT_EQ(light.Position, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(light.Direction.x, 0.0f);
  // A unit vector at 45 degrees between -y and +z has both components equal to 1/sqrt(2), about
  // 0.70710678.
  EXPECT_NEAR(light.Direction.y, -0.70710678f, 1e-6f);
  EXPECT_NEAR(light.Direction.z, 0.70710678f, 1e-6f);
  for (float f : {light.Range, light.Falloff, light.Attenuation0, light.Attenuation1, light.Attenuation2,
                  light.Theta, light.Phi})
    EXPECT_EQ(f, 0.0f);

  BOOL enabled = FALSE;
  ASSERT_EQ(device->GetLightEnable(0, &enabled), S_OK);
  EXPECT_EQ(enabled, TRUE);
  struct Case {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  for (const Case& c : {Case{D3DRS_LIGHTING, TRUE}, Case{D3DRS_AMBIENTMATERIALSOURCE, 0xFF0000FFu},
                        Case{D3DRS_SPECULARENABLE, 0xFFFFFFFFu}}) {
    DWORD value = 0;
    ASSERT_EQ(device->GetRenderState(c.state, &value), S_OK);
    // The state is streamed into the failure message so you can tell which case failed.
    EXPECT_EQ(value, c.value) << c.state;
  }
  device->Release();
}

TEST(Light, WithoutADeviceNothingFaults) {
  // The test passes simply by reaching the end of the four calls.
  InitLightOn(nullptr);
  InitLight();  // the shell's device, absent in unit tests
  UpdateLight();
  UninitLight();
}

}  // namespace
