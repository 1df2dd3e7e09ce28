/*
 * One export runs at a time, and its state lives in g_export. CheckExportTargets vets the source
 * and the destination before anything starts. BeginExport then places the camera, refuses
 * subtractive light on a transparent picture, creates the offscreen target, lets PlanLoop pick the
 * warm-up and frame count when a loop is asked, and starts the sink. At each simulation step,
 * BeforeExportUpdate reseeds at each loop's start and ExportCapturesStep picks the frame steps.
 * DrawExportPicture and TakeExportPicture draw a frame, read it back and push it. EndExport
 * finishes or abandons the sink, prints the outcome and releases both resources.
 */
#include "export/export_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "export/export_sink.h"
#include "export/export_loop.h"
#include "export/offscreen.h"
#include "particle/effect_instance.h"
#include "particle/emitter_view.h"
#include "particle/particle.h"
#include "platform/automation/export_options.h"
#include "platform/os/os.h"
#include "platform/os/path.h"
#include "platform/os/system.h"
#include "frame/renderer.h"
#include "view/camera.h"

namespace {

using Clock = std::chrono::steady_clock;

// options is a copy of the asked options, whose warmup and frames a loop replaces; error holds a
// readback failure that makes EndExport abandon the files instead of finishing them.
struct ExportRun {
  bool running = false;
  plat::ExportOptions options;
  exporting::Offscreen offscreen;
  std::unique_ptr<exporting::ExportSink> sink;
  int taken = 0;
  // start is set by BeginExport, firstFrame when the first frame is taken, and lastReport by each
  // progress line.
  Clock::time_point start, firstFrame, lastReport;
  // Whether a progress line was printed, so that the end adds a newline and the summary only then.
  bool reported = false;
  int loopPeriod = 0;  // with a loop: the streams start over every this many updates
  std::string error;
} g_export;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Extensions are matched exactly, as the loaders match them: "FX.GLFX" is no effect file.
bool EndsWith(const std::string& s, const std::string& end) {
  // The name must be strictly longer than the extension, so ".png" alone does not pass.
  return s.size() > end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// "a/b.png" gives "a", "/b.png" gives "/", and "b.png" gives ".".
std::string Folder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// What is wrong with replacing the file at `path` by an export's output, as a
// save would replace it: through its links, the file they lead to is a folder
// or something else than a file, or is read-only (the user's to keep), or its
// folder takes no new file. Empty when it is fine or absent.
std::string ReplaceProblem(const std::string& path) {
  struct stat st {};
  // lstat fails only when not even a link exists, and an absent file can simply be created.
  if (::lstat(path.c_str(), &st) != 0) return {};
  const bool reached = ::stat(path.c_str(), &st) == 0;  // a link to nothing is a new file where it leads
  if (reached && S_ISDIR(st.st_mode)) return Quoted(path) + " is a folder";
  if (reached && !S_ISREG(st.st_mode)) return Quoted(path) + " is not a regular file";
  std::string error;
  switch (plat::CheckWriteFile(path, error)) {
    case plat::WriteOutcome::Written: return {};
    case plat::WriteOutcome::ReadOnly: return Quoted(path) + " is read-only";
    case plat::WriteOutcome::Failed: break;
  }
  // Drops the leading "path: " that the error already repeats, so "out.png: reason" becomes
  // "reason".
  if (error.compare(0, path.size() + 2, path + ": ") == 0) error.erase(0, path.size() + 2);
  return Quoted(path) + " cannot be written (" + error + ")";
}

// The command line's file text as the loaders take it: a pair of quotes goes.
std::string SourcePath(const std::string& text) {
  // A lone quote, or text of one character, stays as it is.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

const char* KindName(plat::ExportKind kind) {
  switch (kind) {
    case plat::ExportKind::Frames: return "frames";
    case plat::ExportKind::Sheet: return "sheet";
    case plat::ExportKind::Gif: return "gif";
    case plat::ExportKind::None: break;
  }
  // Reached only for None, which CheckExportTargets returns on before naming a kind.
  return "";
}

// Frames a second since the first frame (the warm-up before it is not the export's speed).
double FrameRate() {
  // Counts the intervals between frames: 11 frames in 2 s give 10 / 2 = 5 frames/s, and one frame
  // or none gives 0.
  const double seconds = std::chrono::duration<double>(Clock::now() - g_export.firstFrame).count();
  return g_export.taken > 1 && seconds > 0.0 ? (g_export.taken - 1) / seconds : 0.0;
}

void ReportProgress(bool last) {
  const Clock::time_point now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - g_export.start).count();
  // Until the last report, nothing prints in the first second, and after that at most every 0.25
  // s; the "\r" rewrites the same line.
  if (!last && (seconds < 1.0 || std::chrono::duration<double>(now - g_export.lastReport).count() < 0.25)) return;
  // The last report prints only when a line was already shown, so a short export prints no
  // progress at all.
  if (!last || g_export.reported) {
    std::fprintf(stderr, "\rglimmerloom: export %d/%d frames, %.1f frames/s", g_export.taken, g_export.options.frames,
                 FrameRate());
    std::fflush(stderr);
    g_export.reported = true;
    g_export.lastReport = now;
  }
}

}  // namespace

// Returns empty when no export is asked.
std::string CheckExportTargets(const plat::Options& options) {
  const plat::ExportOptions& e = options.exporting;
  if (e.kind == plat::ExportKind::None) return {};
  const std::string name = std::string("--export ") + KindName(e.kind);

  // An absent or non-regular source is refused here instead of at load time.
  if (!options.emitterFile.empty()) {
    // The source as the loaders take it: they load only these two extensions, exactly.
    const std::string source = SourcePath(options.emitterFile);
    const std::string ext = plat::SplitPath(source).ext;
    if (ext != ".glfx" && ext != ".bin")
      return name + ": " + Quoted(source) + " is neither an effect file (.glfx) nor an emitter file (.bin)";
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0) return name + ": " + Quoted(source) + " does not exist";
    if (!S_ISREG(st.st_mode)) return name + ": " + Quoted(source) + " is not a regular file";
  }

  const std::string& path = e.path;
  std::string folder;
  // An existing path must be a writable folder in which each of the e.frames frame files could
  // replace what is there.
  if (e.kind == plat::ExportKind::Frames) {
    if (Exists(path)) {
      if (!IsFolder(path)) return name + ": " + Quoted(path) + " is not a folder";
      if (::access(path.c_str(), W_OK) != 0) return name + ": the folder " + Quoted(path) + " cannot be written";
      // Every frame the run will write must be able to take the place of what is there.
      for (int i = 0; i < e.frames; ++i) {
        // A slash is added only when the path lacks one.
        const std::string frame = path + (path.back() == '/' ? "" : "/") + exporting::FrameFileName(i, e.frames);
        if (const std::string problem = ReplaceProblem(frame); !problem.empty()) return name + ": " + problem;
      }
      return {};
    }
    // For a missing folder, trailing slashes are trimmed so that "out/frames/" checks its parent
    // "out"; a lone "/" is kept.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    folder = Folder(trimmed);
  } else {
    // A sheet must end in ".png" and a GIF in ".gif"; a sheet's JSON companion from SheetJsonPath
    // must be replaceable too.
    const std::string ext = e.kind == plat::ExportKind::Sheet ? ".png" : ".gif";
    if (!EndsWith(path, ext)) return name + ": " + Quoted(path) + " does not end in " + ext;
    if (const std::string problem = ReplaceProblem(path); !problem.empty()) return name + ": " + problem;
    if (e.kind == plat::ExportKind::Sheet) {
      if (const std::string problem = ReplaceProblem(exporting::SheetJsonPath(path)); !problem.empty())
        return name + ": " + problem;
    }
    folder = Folder(path);
  }
  if (!IsFolder(folder)) return name + ": the folder " + Quoted(folder) + " does not exist";
  if (::access(folder.c_str(), W_OK) != 0) return name + ": the folder " + Quoted(folder) + " cannot be written";
  return {};
}

exporting::PictureSetup PictureSetupFor(const plat::ExportOptions& e) {
  exporting::PictureSetup setup;
  setup.width = e.width;
  setup.height = e.height;
  setup.scene = e.scene;
  // An explicit background decides; without one, the particles alone are transparent and the scene
  // is opaque.
  setup.transparent = e.hasBackground ? e.transparent : !e.scene;
  setup.premultiplied = e.premultiplied;
  // The clear colour is forced opaque by setting its alpha byte.
  setup.background = e.hasBackground ? e.backgroundArgb : (static_cast<D3DCOLOR>(GetClearColor()) | 0xFF000000u);
  return setup;
}

exporting::ExportPlan ExportPlanFor(const plat::ExportOptions& e, const exporting::PictureSetup& setup,
                                    const std::string& source, int loopPeriod) {
  exporting::ExportPlan plan;
  plan.kind = e.kind;
  plan.path = e.path;
  plan.source = source;
  plan.width = e.width;
  plan.height = e.height;
  plan.frames = e.frames;
  plan.every = e.every;
  plan.loopPeriod = loopPeriod;
  plan.warmup = e.warmup;
  plan.transparent = setup.transparent;
  // Premultiplied alpha applies only to a transparent picture.
  plan.premultiplied = setup.transparent && setup.premultiplied;
  plan.background = setup.background;
  return plan;
}

std::string SubtractedLightProblem(const glfx::Effect& effect, const bool (&shown)[glfx::EMITTER_MAX]) {
  for (int slot = 0; slot < glfx::EMITTER_MAX; ++slot) {
    // Skips slots that are unused, hidden or not subtractive, and reports the first one left.
    if (effect.aEmitter[slot].inUse == 0 || !shown[slot] || glfx::BlendOf(effect, slot) != glfx::Blend::Subtractive)
      continue;
    return "emitter " + std::to_string(slot) +
           " subtracts light, which a transparent picture cannot show; export on a background colour "
           "(--background black, white or #RRGGBB)";
  }
  return {};
}

bool BeginExport(const plat::Options& options, std::string& error) {
  const plat::ExportOptions& e = options.exporting;
  g_export.options = e;
  if (e.hasCamera) {
    PlaceCamera(D3DXVECTOR3(e.eye[0], e.eye[1], e.eye[2]), D3DXVECTOR3(e.lookAt[0], e.lookAt[1], e.lookAt[2]), e.fov);
  }

  // Hidden emitters are not drawn, so they do not count.
  const exporting::PictureSetup setup = PictureSetupFor(e);
  // Hidden emitters are not drawn, so they do not count.
  if (setup.transparent) {
    bool shown[glfx::EMITTER_MAX];
    for (int slot = 0; slot < glfx::EMITTER_MAX; ++slot) shown[slot] = IsEmitterShown(slot);
    error = SubtractedLightProblem(GetLiveEffect(), shown);
    if (!error.empty()) return false;
  }
  // Created before the loop search; every failure after this point releases it.
  if (!g_export.offscreen.Create(setup)) {
    error = "the offscreen picture of " + std::to_string(e.width) + "x" + std::to_string(e.height) + " cannot be made";
    return false;
  }

  // A loop chooses its own warm-up and frame count.
  g_export.loopPeriod = 0;
  // The search runs on the live effect, its particle capacity and its run's seed; StopSignal can
  // stop it, and its progress prints at most once a second.
  if (e.loop) {
    // A long search says how far it is, a line a second, and a signal stops it.
    exporting::LoopSearch search;
    search.stop = &plat::StopSignal();
    Clock::time_point lastLine = Clock::now();
    search.progress = [&lastLine](long long done, long long most) {
      if (Clock::now() - lastLine < std::chrono::seconds(1)) return;
      lastLine = Clock::now();
      std::fprintf(stderr, "glimmerloom: looking for the loop: %lld of at most %lld updates\n", done, most);
      std::fflush(stderr);
    };
    const exporting::LoopPlan loop = exporting::PlanLoop(GetLiveEffect(), GetParticleCapacity(),
                                                         GetLiveInstance().RunSeed(), e.warmup, e.frames, e.every,
                                                         search);
    if (!loop.closed) {
      error = "--export-loop: " + loop.why;
      g_export.offscreen.Release();
      return false;
    }
    // Only g_export's copy takes the loop's warm-up and frame count, so e keeps the asked values.
    g_export.loopPeriod = loop.period;
    g_export.options.warmup = loop.warmup;
    g_export.options.frames = loop.frames;
    // A loop can change the frame count, so the sheet's limits are checked again with the loop's
    // count.
    if (e.kind == plat::ExportKind::Sheet) {
      plat::Options sized = options;
      sized.exporting.frames = loop.frames;
      if (const std::string big = plat::CheckExportOptions(sized, ""); !big.empty()) {
        error = "--export-loop: a loop needs " + std::to_string(loop.frames) + " frames: " + big;
        g_export.offscreen.Release();
        return false;
      }
    }
  }
  const plat::ExportOptions& run = g_export.options;

  const exporting::ExportPlan plan = ExportPlanFor(run, setup, SourcePath(options.emitterFile), g_export.loopPeriod);
  g_export.sink = std::make_unique<exporting::ExportSink>(plan);
  // On a failed start, both resources are released so that nothing is left half made.
  if (!g_export.sink->Start(error)) {
    g_export.sink.reset();
    g_export.offscreen.Release();
    return false;
  }
  g_export.running = true;
  g_export.taken = 0;
  g_export.start = g_export.lastReport = Clock::now();
  return true;
}

bool ExportRunning() { return g_export.running; }

void BeforeExportUpdate() {
  glfx::Instance& instance = GetLiveInstance();
  // Updates() + 1 is the update about to run; with a period of 50, the streams start over before
  // updates 1, 51, 101 and so on, and a period of 0 never restarts them.
  if (g_export.running && exporting::LoopRestartsBefore(instance.Updates() + 1, g_export.loopPeriod))
    instance.ReseedStreams();
}

long long ExportLastStep() {
  const plat::ExportOptions& e = g_export.options;
  // With warm-up 60, 32 frames and every 2: 60 + 1 + 31 × 2 = 123.
  return e.warmup + 1 + static_cast<long long>(e.frames - 1) * e.every;
}

bool ExportCapturesStep(long long step) {
  if (!g_export.running) return false;
  const plat::ExportOptions& e = g_export.options;
  // In that example, steps 61, 63, ..., 123 each give a frame.
  return step > e.warmup && step <= ExportLastStep() && (step - e.warmup - 1) % e.every == 0;
}

void DrawExportPicture() {
  if (g_export.running) g_export.offscreen.Draw();
}

bool TakeExportPicture() {
  if (!g_export.running) return false;
  std::vector<std::uint8_t> rgba;
  if (!g_export.offscreen.Read(rgba)) {
    g_export.error = "the offscreen picture cannot be read back";
    return false;
  }
  // A refused push ends the run without counting the frame.
  if (!g_export.sink->Push(std::move(rgba))) return false;
  // The post-increment makes the first frame taken set firstFrame.
  if (g_export.taken++ == 0) g_export.firstFrame = Clock::now();
  ReportProgress(false);
  return true;
}

int EndExport() {
  // Without a running export there is nothing to end, and the exit code is 0.
  if (!g_export.running) return 0;
  g_export.running = false;
  std::string error = g_export.error;
  bool ok = false;
  if (error.empty()) {
    // The sink is finished only when no readback failed; otherwise it is abandoned, and ok stays
    // false so the code is 1.
    ok = g_export.sink->Finish(error);
  } else {
    g_export.sink->Abandon();
  }
  ReportProgress(true);
  const double seconds = std::chrono::duration<double>(Clock::now() - g_export.start).count();
  if (g_export.reported) std::fputc('\n', stderr);
  // The summary prints only after progress lines did, while any failure always prints its error.
  if (ok && g_export.reported) {
    std::fprintf(stderr, "glimmerloom: exported %d frames to %s in %.2f s (%.1f frames/s; encoding %.2f s)\n",
                 g_export.taken, g_export.options.path.c_str(), seconds, FrameRate(), g_export.sink->EncodeSeconds());
  }
  if (!ok) std::fprintf(stderr, "glimmerloom: export: %s\n", error.c_str());
  std::fflush(stderr);
  g_export.sink.reset();
  g_export.offscreen.Release();
  return ok ? 0 : 1;
}
