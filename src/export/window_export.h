// An export made from inside the editor (the export panel): the files the
// command line writes, drawn from a fresh run of the effect as it is when the
// export starts (its own instance, with the run's seed, the effect copied so
// later edits do not reach it), seen from the camera as it was then and
// leaving out the emitters hidden then. The run is stepped a few
// milliseconds' worth every frame and gives at most one picture a frame, and
// a loop's planning and the last writing run on threads of their own, so the
// window goes on meanwhile.
#pragma once

#include <string>

#include "platform/os/options.h"

enum class WindowExportPhase { Idle, Planning, Running, Finishing, Done, Failed, Cancelled };

struct WindowExportState {
  WindowExportPhase phase = WindowExportPhase::Idle;
  int taken = 0;   // frames written so far
  int frames = 0;  // frames the export writes (a loop's own count once planned)
  std::string path;
  std::string error;  // why it failed
  int hiddenLeftOut = 0;  // emitters in use that were hidden when it started
  long long searched = 0, searchMost = 0;  // a loop's search: updates run, and the most it may run
};

// Starts an export of `options` (checked as the command line checks them);
// false with the reason when it cannot start (one is running, a transparent
// picture of subtracted light, no offscreen picture).
bool StartWindowExport(const plat::ExportOptions& options, std::string& error);
// Stops a running export: nothing at the target changes (a loop's search
// stops at once). The last writing, once begun, is let finish.
void CancelWindowExport();
bool WindowExportRunning();
WindowExportState GetWindowExportState();

// Once a frame, after the editor's own update: the run's next updates, up to
// its next picture or a few milliseconds.
void StepWindowExport();
// Before the frame's Present: the picture due, drawn offscreen.
void DrawWindowExportPicture();
// After the Present: the picture read back and handed to the writer.
void TakeWindowExportPicture();
// At the end of the session: a running export is stopped and every thread it started is waited for.
void EndWindowExport();
