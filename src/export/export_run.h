// An export run, as the command line asks for it: the checks made before
// anything is drawn, then, step by step, which steps give a frame, the frame
// drawn offscreen and handed to the encoder, progress on standard error, and
// the result at the end.
#pragma once

#include <string>

#include "export/export_sink.h"
#include "export/offscreen.h"
#include "glfx/effect.h"
#include "platform/os/options.h"

// Checks the export's source file and where it goes, before the editor
// starts: one line naming the switch and the problem, else empty.
std::string CheckExportTargets(const plat::Options& options);

// The picture an export's options ask for: the particles alone on a
// transparent background unless told otherwise, the scene on the effect's
// clear colour.
exporting::PictureSetup PictureSetupFor(const plat::ExportOptions& e);
// What the writer is told of a run of these options (`e` with a loop's own
// warm-up and frames); `source` is the file exported ("" for none).
exporting::ExportPlan ExportPlanFor(const plat::ExportOptions& e, const exporting::PictureSetup& setup,
                                    const std::string& source, int loopPeriod);

// Light taken away from nothing leaves nothing: why a transparent picture
// cannot show the effect (the first shown emitter that subtracts), else empty.
std::string SubtractedLightProblem(const glfx::Effect& effect, const bool (&shown)[glfx::EMITTER_MAX]);

// Starts the export once the editor is up and the file of the command line
// is loaded (the camera placed, the offscreen target and the encoder ready).
bool BeginExport(const plat::Options& options, std::string& error);
bool ExportRunning();
// Before each update of the simulation while an export runs: a loop's
// random streams start over at each loop's start.
void BeforeExportUpdate();
// The step after which the last frame is taken.
long long ExportLastStep();
// Whether step `step` (1 for the first) gives a frame.
bool ExportCapturesStep(long long step);
// Records the frame's offscreen picture; the frame's Present draws it.
void DrawExportPicture();
// After the Present: reads the picture back and hands it to the encoder.
// False when the export has failed and the run should stop.
bool TakeExportPicture();
// Waits for the encoder and writes the last files; prints the outcome.
// The process's exit code: 0 when every frame was written, else 1.
int EndExport();
