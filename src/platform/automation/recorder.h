// Records a session's input as a script (automation.h's format) that
// `--script FILE --fixed-step [--headless]` replays exactly: a header with
// the settings the replay needs, then what the platform notes where input
// enters (input_observer.h), the focus as the input rule sees it, and the
// pointer as the scene saw it. Each event is stamped with the step that first
// sees it: input that arrives after step F-1 is done is stamped F, as is an
// answer given while step F runs; input posted while step F runs (a menu
// chosen with the pointer, a panel edit) is first seen by step F + 1. Within
// a step, answers come first, so they are queued before what asks for them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/automation/automation.h"

namespace plat {

// Checks that a file can be written at `path` (taken against the current
// directory now) and starts observing. False with a one-line error naming
// --record.
bool StartRecording(const std::string& path, std::string& error);
bool IsRecording();
// What the replay needs to start as this session did: the seed used, the
// file of the command line (empty for none) and the interface's language.
void SetRecordingStart(std::uint32_t seed, const std::string& open, Language language);
// The main loop's part: a step begins; the pointer where step's update saw
// it, in scene pixels; the step is done.
void RecordStepBegins();
void RecordPointer(int x, int y);
void RecordStepDone(long long step);
// Writes the recording, with the number of steps run, through a temporary
// file and a rename, and stops observing. False with the reason.
bool FinishRecording(std::string& error);

}  // namespace plat
