/*
 * Keeps the main loop's frame rate and counters in file-scope state; CountLoopStep returns the
 * count including the step it just added.
 */
#include "frame/loop_stats.h"

namespace {
int g_nFPS = 0;  // 0 until the first measurement
LoopCounts g_loop;
}  // namespace

int GetFPS() { return g_nFPS; }
void SetFPS(int nFPS) { g_nFPS = nFPS; }
const LoopCounts& GetLoopCounts() { return g_loop; }
void CountLoopPass() { ++g_loop.passes; }
unsigned long long CountLoopStep() { return ++g_loop.steps; }
