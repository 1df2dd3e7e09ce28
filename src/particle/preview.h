// The preview's play controls: the particle simulation runs, pauses, steps
// one update at a time, restarts, or runs slower or faster, while the
// camera, the panels and every key go on as usual. Keys no other control
// uses: F5 pause and resume, F6 one update while paused, F7 restart, F8 the
// next time scale (1, 2, 1/4, 1/2, then 1 again).
#pragma once

#include <string>

void InitPreview();
// Once a frame, before the emitters: reads the preview keys and gives the
// number of updates the simulation runs this frame. Each frame adds the time
// scale to an accumulator and runs one update per whole unit in it, so at 1
// every frame runs one, at 1/2 every second frame, at 2 every frame two.
int UpdatePreview();

bool IsPreviewPaused();
float GetPreviewTimeScale();
// Every particle gone and every emitter's clock started over (its emission
// and prewarm included), with the run's seed, as when the effect is opened.
void RestartPreview();
// What the status line says of the preview: nothing while it plays at 1.
std::string PreviewStatusText();
