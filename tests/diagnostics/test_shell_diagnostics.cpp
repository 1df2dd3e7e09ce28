// The diagnostics in the shell's frame: started first, measured around the
// scene, drawn last, and stopped in order.
#include <gtest/gtest.h>

#include "diagnostics/debug_manager.h"
#include "diagnostics/debug_text.h"
#include "platform/platform.h"
#include "frame/renderer.h"
#include "shell/main.h"
#include "shell/modules.h"
#include "tests/diagnostics/diagnostics_fixture.h"
#include "tests/support/headless_input.h"

namespace {

int g_counterReads = 0;
bool Frequency(std::int64_t* v) {
  *v = 1000;
  return true;
}
// Every read of the counter is 5 ms after the one before.
bool Counter(std::int64_t* v) {
  *v = 5 * ++g_counterReads;
  return true;
}

TEST(ShellDiagnostics, MeasuredAroundTheSceneAndDrawnOverIt) {
  testsupport::ScratchDir dir;
  dir.Enter(true, true);
  plat::Options options;
  options.headless = true;
  options.hasSeed = true;
  ASSERT_TRUE(plat::Startup(options));
  plat::SetInputFocusForTesting(1);
  plat::SetPerformanceCounterForTesting(Frequency, Counter);
  GfxDevice* dev = new GfxDevice();
  SetDeviceForTesting(dev);
  SetDefaultRenderStates(dev);
  InitModules(testsupport::StandInWindow());
  ASSERT_EQ(GetDebugManagerNum(), 1);

  GfxFrame frame;
  dev->SetPresentHook([&] { frame = dev->Recorded(); });
  g_counterReads = 0;
  Update();
  Draw();
  // One read at the start of the update, one after the particles: 5 ms.
  EXPECT_EQ(g_counterReads, 2);
  EXPECT_EQ(GetDebugManager(0)->GetTime(), 5u);

  // After the scene: into the graph target and back, the two panel quads, then the text last.
  std::size_t setTarget = frame.commands.size();
  for (std::size_t i = 0; i < frame.commands.size(); ++i)
    if (frame.commands[i].kind == GfxCommandKind::SetTarget) {
      setTarget = i;
      break;
    }
  ASSERT_LT(setTarget + 6, frame.commands.size());
  EXPECT_GE(setTarget, 5u);  // clear, field, dome, shadow, particles came first
  EXPECT_EQ(frame.commands[setTarget + 3].kind, GfxCommandKind::SetTarget);
  EXPECT_EQ(frame.commands[setTarget + 3].target, nullptr);
  const GfxDrawState& text = frame.states[frame.commands.back().state];
  EXPECT_EQ(text.pretransformed, 1u);
  EXPECT_EQ(frame.vertices[frame.indices[frame.commands.back().firstIndex]].color, DEBUG_TEXT_COLOR);
  EXPECT_NE(std::string(GetDebugTextStatus()).find("EMITTER NUMBER : 1 / 32"), std::string::npos);

  dev->SetPresentHook(nullptr);
  UninitModules();
  EXPECT_EQ(GetDebugManagerNum(), 0);
  EXPECT_EQ(GetDebugTextStatus()[0], '\0');
  plat::SetPerformanceCounterForTesting(nullptr, nullptr);
  SetDeviceForTesting(nullptr);
  dev->Release();
  plat::SetInputFocusForTesting(-1);
  plat::Shutdown();
  dir.Leave();
}

}  // namespace
