// One frame of the shell on a recording device: the clear and the order of the scene draws.
#include <gtest/gtest.h>

#include "particle/particle.h"
#include "platform/platform.h"
#include "frame/renderer.h"
#include "scene/mesh_field.h"
#include "shell/main.h"
#include "shell/modules.h"
#include "tests/support/headless_input.h"

namespace {

TEST(ShellFrame, ClearsToGreyThenDrawsFieldDomeShadowParticles) {
  plat::Options options;
  options.headless = true;
  options.hasSeed = true;
  ASSERT_TRUE(plat::Startup(options));
  // Input focus is given so that Update handles input as it would in a focused window.
  plat::SetInputFocusForTesting(1);
  GfxDevice* dev = new GfxDevice();
  SetDeviceForTesting(dev);
  SetDefaultRenderStates(dev);
  InitModules(testsupport::StandInWindow());

  // The frame's commands are kept by replacing Present's reset with a copy.
  GfxFrame frame;
  // Copies the frame before Present resets it, so the commands can be checked after Draw returns.
  dev->SetPresentHook([&] { frame = dev->Recorded(); });
  Update();
  Draw();

  // At least the clear and four draws: field, dome, shadow and particles, in that order.
  ASSERT_GE(frame.commands.size(), 5u);
  const GfxCommand& clear = frame.commands[0];
  EXPECT_EQ(clear.kind, GfxCommandKind::Clear);
  EXPECT_EQ(clear.clearFlags, static_cast<DWORD>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
  EXPECT_EQ(clear.clearColor, 0x00C0C0C0u);
  EXPECT_EQ(clear.clearZ, 1.0f);

  const GfxDrawState& field = frame.states[frame.commands[1].state];
  const GfxDrawState& dome = frame.states[frame.commands[2].state];
  const GfxDrawState& shadow = frame.states[frame.commands[3].state];
  const GfxDrawState& particles = frame.states[frame.commands[4].state];
  EXPECT_EQ(field.texture, GetMeshField().pTexture);
  EXPECT_EQ(field.lighting, 1u);
  // The dome is textured differently from the field, and it writes depth.
  EXPECT_NE(dome.texture, field.texture);
  EXPECT_EQ(dome.zWrite, 1u);
  EXPECT_EQ(shadow.blendOp, static_cast<DWORD>(D3DBLENDOP_REVSUBTRACT));
  // The particles use the first particle texture with depth writes off and additive destination
  // blending.
  EXPECT_EQ(particles.texture, g_apTexture[0]);
  EXPECT_EQ(particles.zWrite, 0u);
  EXPECT_EQ(particles.destBlend, static_cast<DWORD>(D3DBLEND_ONE));

  // The hook is removed first so that later Presents no longer write into the local frame.
  dev->SetPresentHook(nullptr);
  UninitModules();
  SetDeviceForTesting(nullptr);
  dev->Release();
  // Focus is set back to -1 and the platform shut down so that later tests start clean.
  plat::SetInputFocusForTesting(-1);
  plat::Shutdown();
}

}  // namespace
