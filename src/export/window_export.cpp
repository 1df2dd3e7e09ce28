#include "export/window_export.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include "export/export_loop.h"
#include "export/export_run.h"
#include "export/export_sink.h"
#include "export/offscreen.h"
#include "frame/renderer.h"
#include "glfx/instance.h"
#include "particle/effect_instance.h"
#include "particle/emitter_view.h"
#include "particle/particle.h"
#include "platform/automation/export_options.h"
#include "platform/os/os.h"
#include "view/camera.h"

namespace {

using Clock = std::chrono::steady_clock;
// The run's updates a frame may take, at most (one update always runs);
// under the fixed clock a count instead, so a replay goes as the run it replays.
constexpr double STEP_BUDGET_SECONDS = 0.006;
constexpr int FIXED_STEP_UPDATES = 32;

// What a loop search's thread and the frames share: the stop, and how far it is.
struct SearchShared {
  std::atomic<bool> stop{false};
  std::atomic<long long> done{0}, most{0};
};

struct Job {
  WindowExportState state;
  plat::ExportOptions options;
  std::shared_ptr<const glfx::Effect> effect;  // the effect as it was at the start
  std::uint32_t seed = 0;
  int capacity = 0;
  exporting::PictureCamera camera{};
  bool shown[glfx::EMITTER_MAX] = {};
  exporting::PictureSetup setup;
  std::future<exporting::LoopPlan> plan;
  std::shared_ptr<SearchShared> search;
  int loopPeriod = 0;
  glfx::Instance instance;
  LPDIRECT3DVERTEXBUFFER9 squares = nullptr;
  bool framed = false;
  exporting::Offscreen offscreen;
  std::unique_ptr<exporting::ExportSink> sink;
  std::future<bool> finish;
  std::string finishError;
  long long updates = 0;
  bool pictureDue = false, pictureDrawn = false;

  ~Job() { SafeRelease(squares); }
};

std::unique_ptr<Job> g_job;
WindowExportState g_ended;  // how the last export ended, once it is gone
// Loop plans of stopped exports, still running on their threads.
std::vector<std::future<exporting::LoopPlan>> g_retired;

long long LastStep(const plat::ExportOptions& e) { return e.warmup + 1 + static_cast<long long>(e.frames - 1) * e.every; }

bool Captures(const plat::ExportOptions& e, long long step) {
  return step > e.warmup && step <= LastStep(e) && (step - e.warmup - 1) % e.every == 0;
}

// The job is over: its state stays to be shown, its resources go.
void End(WindowExportPhase phase, const std::string& error = {}) {
  g_ended = g_job->state;
  g_ended.phase = phase;
  g_ended.error = error;
  if (g_job->search) g_job->search->stop = true;
  if (g_job->plan.valid()) g_retired.push_back(std::move(g_job->plan));
  // A writer not finished is abandoned as it goes: what it staged is removed.
  g_job.reset();
}

// The run begins: its instance, squares, picture and writer.
void Begin() {
  Job& job = *g_job;
  const plat::ExportOptions& e = job.options;
  if (!job.instance.Create(job.effect.get(), job.capacity, job.seed)) return End(WindowExportPhase::Failed, "the run's pool cannot be had");
  job.instance.SetInterrupt(&plat::StopSignal());
  job.squares = CreateSquaresFor(job.instance);
  if (job.squares == nullptr) return End(WindowExportPhase::Failed, "the run's squares cannot be made");
  if (!job.offscreen.Create(job.setup))
    return End(WindowExportPhase::Failed, "the offscreen picture of " + std::to_string(e.width) + "x" +
                                              std::to_string(e.height) + " cannot be made");
  const exporting::ExportPlan plan = ExportPlanFor(e, job.setup, "", job.loopPeriod);
  job.sink = std::make_unique<exporting::ExportSink>(plan);
  std::string error;
  if (!job.sink->Start(error)) {
    job.sink.reset();
    return End(WindowExportPhase::Failed, error);
  }
  job.state.phase = WindowExportPhase::Running;
  job.state.frames = e.frames;
}

// A loop's plan has come: its warm-up and frames, then the run.
void TakePlan() {
  Job& job = *g_job;
  const exporting::LoopPlan loop = job.plan.get();
  if (!loop.closed) return End(WindowExportPhase::Failed, "--export-loop: " + loop.why);
  job.loopPeriod = loop.period;
  job.options.warmup = loop.warmup;
  job.options.frames = loop.frames;
  plat::Options sized;
  sized.exporting = job.options;
  if (const std::string big = plat::CheckExportOptions(sized, ""); !big.empty())
    return End(WindowExportPhase::Failed,
               "--export-loop: a loop needs " + std::to_string(loop.frames) + " frames: " + big);
  Begin();
}

}  // namespace

bool StartWindowExport(const plat::ExportOptions& options, std::string& error) {
  if (g_job) {
    error = "an export is running";
    return false;
  }
  auto job = std::make_unique<Job>();
  job->options = options;
  job->state.path = options.path;
  job->state.frames = options.frames;
  const glfx::Effect& live = GetLiveEffect();
  for (int slot = 0; slot < glfx::EMITTER_MAX; ++slot) {
    job->shown[slot] = IsEmitterShown(slot);
    if (live.aEmitter[slot].inUse != 0 && !job->shown[slot]) ++job->state.hiddenLeftOut;
  }

  const exporting::PictureSetup& setup = job->setup = PictureSetupFor(options);
  if (setup.transparent) {
    error = SubtractedLightProblem(live, job->shown);
    if (!error.empty()) return false;
  }

  const CameraState camera = GetCameraState();
  job->camera = {camera.view, camera.projection, camera.inverseView};
  job->effect = std::make_shared<const glfx::Effect>(live);
  job->seed = GetLiveInstance().RunSeed();
  job->capacity = GetParticleCapacity();
  g_job = std::move(job);
  if (options.loop) {
    g_job->state.phase = WindowExportPhase::Planning;
    const std::shared_ptr<const glfx::Effect> effect = g_job->effect;
    const int capacity = g_job->capacity, warmup = options.warmup, frames = options.frames, every = options.every;
    const std::uint32_t seed = g_job->seed;
    auto shared = g_job->search = std::make_shared<SearchShared>();
    g_job->plan = std::async(std::launch::async, [effect, capacity, seed, warmup, frames, every, shared] {
      exporting::LoopSearch search;
      search.stop = &shared->stop;
      search.progress = [&shared](long long done, long long most) {
        shared->done.store(done, std::memory_order_relaxed);
        shared->most.store(most, std::memory_order_relaxed);
      };
      return exporting::PlanLoop(*effect, capacity, seed, warmup, frames, every, search);
    });
    return true;
  }
  Begin();
  if (!g_job) {
    error = g_ended.error;
    return false;
  }
  return true;
}

void CancelWindowExport() {
  if (!g_job || g_job->state.phase == WindowExportPhase::Finishing) return;
  End(WindowExportPhase::Cancelled);
}

bool WindowExportRunning() { return g_job != nullptr; }

WindowExportState GetWindowExportState() {
  if (!g_job) return g_ended;
  WindowExportState state = g_job->state;
  if (g_job->search) {
    state.searched = g_job->search->done.load(std::memory_order_relaxed);
    state.searchMost = g_job->search->most.load(std::memory_order_relaxed);
  }
  return state;
}

void StepWindowExport() {
  // Plans of stopped exports that have ended are let go.
  std::erase_if(g_retired, [](std::future<exporting::LoopPlan>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  if (!g_job) return;
  Job& job = *g_job;
  switch (job.state.phase) {
    case WindowExportPhase::Planning:
      if (job.plan.wait_for(std::chrono::seconds(0)) == std::future_status::ready) TakePlan();
      return;
    case WindowExportPhase::Finishing:
      if (job.finish.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
      if (job.finish.get()) {
        End(WindowExportPhase::Done);
      } else {
        End(WindowExportPhase::Failed, job.finishError);
      }
      return;
    case WindowExportPhase::Running: break;
    default: return;
  }
  if (job.pictureDue) return;
  const plat::ExportOptions& e = job.options;
  const Clock::time_point start = Clock::now();
  const bool fixed = plat::CurrentOptions().fixedStep;
  int run = 0;
  while (job.updates < LastStep(e)) {
    if (exporting::LoopRestartsBefore(job.instance.Updates() + 1, job.loopPeriod)) job.instance.ReseedStreams();
    job.instance.Emit();
    MoveParticles(job.instance, job.squares, job.framed);
    if (Captures(e, ++job.updates)) {
      job.pictureDue = true;
      return;
    }
    if (fixed ? ++run >= FIXED_STEP_UPDATES
              : std::chrono::duration<double>(Clock::now() - start).count() > STEP_BUDGET_SECONDS)
      return;
  }
}

void DrawWindowExportPicture() {
  if (!g_job || !g_job->pictureDue || g_job->pictureDrawn) return;
  Job& job = *g_job;
  // A writer behind on large pictures is waited for a frame at a time, never within one.
  if (!job.sink->HasRoom()) return;
  job.offscreen.Draw(job.camera, [&job] { DrawParticlesOf(job.instance, job.squares, job.camera.inverseView, job.shown); });
  job.pictureDrawn = true;
}

void TakeWindowExportPicture() {
  if (!g_job || !g_job->pictureDrawn) return;
  Job& job = *g_job;
  job.pictureDue = job.pictureDrawn = false;
  std::vector<std::uint8_t> rgba;
  if (!job.offscreen.Read(rgba)) return End(WindowExportPhase::Failed, "the offscreen picture cannot be read back");
  if (!job.sink->Push(std::move(rgba))) {
    // The writer has failed; its reason comes with the finish.
    std::string error;
    job.sink->Finish(error);
    return End(WindowExportPhase::Failed, error);
  }
  if (++job.state.taken < job.options.frames) return;
  // The last writing (a sheet, a GIF, the move into place) on a thread of its own.
  job.state.phase = WindowExportPhase::Finishing;
  job.offscreen.Release();
  exporting::ExportSink* sink = job.sink.get();
  std::string* error = &job.finishError;
  job.finish = std::async(std::launch::async, [sink, error] { return sink->Finish(*error); });
}

void EndWindowExport() {
  if (g_job && g_job->state.phase == WindowExportPhase::Finishing) g_job->finish.wait();
  if (g_job && g_job->state.phase == WindowExportPhase::Finishing) {
    StepWindowExport();
  } else if (g_job) {
    End(WindowExportPhase::Cancelled);
  }
  g_retired.clear();  // each waits for its thread
}
