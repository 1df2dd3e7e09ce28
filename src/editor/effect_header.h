// The effect as a C header a game can include: the 32 emitter records as a
// `static const` table with the record's field names, the emitter count and
// edit index, the three global vectors and the four switches, the clear
// colour, and the particle texture files. It compiles on its own as C and as
// C++, and two headers of different effects can be included together.
#pragma once

#include <string>

#include "editor/effect_file.h"

// The header's text. `sourceName` is what the comment at the top names as the
// effect it was made from; `headerName` (the file's name) gives the prefix of
// every name it declares ("fire.h": fire_emitters, FIRE_EMITTER_COUNT, ...).
std::string EffectHeaderText(const EFFECT& effect, const std::string& sourceName, const std::string& headerName);

// The prefix made from a file name: its stem in lower case, every character
// outside [a-z0-9_] as '_', with '_' before a leading digit ("effect" for none).
std::string EffectHeaderPrefix(const std::string& headerName);
