// What the main loop measured, for the overlay and the state dump: the frame
// rate (steps a second, measured every 500 ms) and the steps and passes run
// since start. Only the main loop writes them.
#pragma once

int GetFPS();
void SetFPS(int nFPS);

struct LoopCounts {
  unsigned long long steps = 0;   // Update + Draw pairs run
  unsigned long long passes = 0;  // passes through the loop
};
const LoopCounts& GetLoopCounts();
void CountLoopPass();
// Counts one step run; returns the steps run so far.
unsigned long long CountLoopStep();
