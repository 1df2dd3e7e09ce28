// The undo history's cost on a full effect (32 emitters in use): what every
// frame pays to see whether the effect changed (a capture and a compare),
// recording a step, and an undo with its redo; the memory of 256 steps is
// reported as a counter.
#include <benchmark/benchmark.h>

#include "editor/effect.h"
#include "editor/undo_history.h"
#include "particle/emitter.h"
#include "platform/input/input.h"
#include "platform/platform.h"
#include "frame/renderer.h"
#include "shell/modules.h"

namespace {

// The editor headless with 32 emitters in use; true when it started.
bool StartFullEffect(GfxDevice*& device) {
  plat::Options options;
  options.headless = true;
  options.hasSeed = true;
  if (!plat::Startup(options)) return false;
  plat::SetInputFocusForTesting(1);
  static int standIn = 0;
  device = new GfxDevice();
  SetDeviceForTesting(device);
  SetDefaultRenderStates(device);
  InitModules(reinterpret_cast<plat::HWND>(&standIn));
  while (GetEmitterNum() < EMITTER_MAX) AddEmitter();
  for (int i = 0; i < EMITTER_MAX; ++i) GetEmitter()[i].life = 10 + i;
  return true;
}

void Stop(GfxDevice* device) {
  UninitModules();
  SetDeviceForTesting(nullptr);
  device->Release();
  plat::SetInputFocusForTesting(-1);
  plat::Shutdown();
}

}  // namespace

// Every frame: the effect captured and compared with the last step's.
static void BM_UndoFrameCheck(benchmark::State& state) {
  GfxDevice* device = nullptr;
  if (!StartFullEffect(device)) return state.SkipWithError("no headless platform");
  InitUndoHistory(CaptureEffect(""));
  for (auto _ : state) RecordEffectStep(CaptureEffect(""), {});
  Stop(device);
}
BENCHMARK(BM_UndoFrameCheck)->Unit(benchmark::kMicrosecond);

// A frame that records a step: one emitter changed, captured, compared, kept.
static void BM_UndoRecordStep(benchmark::State& state) {
  GfxDevice* device = nullptr;
  if (!StartFullEffect(device)) return state.SkipWithError("no headless platform");
  InitUndoHistory(CaptureEffect(""));
  int n = 0;
  for (auto _ : state) {
    GetEmitter()[n % EMITTER_MAX].life += 1;
    ++n;
    RecordEffectStep(CaptureEffect(""), {});
  }
  state.counters["steps_kept"] = static_cast<double>(UndoSteps());
  state.counters["history_KiB"] = static_cast<double>(UndoHistoryBytes()) / 1024.0;
  Stop(device);
}
BENCHMARK(BM_UndoRecordStep)->Unit(benchmark::kMicrosecond);

// An undo and the redo that follows it (the effect put back twice: emitters,
// switches, and the dome, field and wall rebuilt).
static void BM_UndoAndRedo(benchmark::State& state) {
  GfxDevice* device = nullptr;
  if (!StartFullEffect(device)) return state.SkipWithError("no headless platform");
  InitUndoHistory(CaptureEffect(""));
  GetEmitter()[3].radius = 9.0f;
  RecordEffectStep(CaptureEffect(""), {});
  for (auto _ : state) {
    UndoEffect();
    RedoEffect();
  }
  Stop(device);
}
BENCHMARK(BM_UndoAndRedo)->Unit(benchmark::kMicrosecond);
