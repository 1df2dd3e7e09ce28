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
// False, with `error` naming the field as the effect file does, when a value
// is not finite: no C literal holds it, so no header is made.
bool EffectHeaderText(const EFFECT& effect, const std::string& sourceName, const std::string& headerName,
                      std::string& text, std::string& error);

// The prefix made from a file name's stem: ASCII letters and digits as they
// are (upper-cased for macros), any other character (one of several UTF-8
// bytes too) as '_', with '_' before a leading digit ("effect" for none).
// When the stem is not already such a name in lower case, "_" and the eight
// hex digits of the FNV-1a hash of the file's name follow, so "Fire.h",
// "fire-1.h", "炎.h" and "氷.h" each declare names of their own while
// "fire.h" and "fire_1.h" keep FIRE and FIRE_1.
std::string EffectHeaderPrefix(const std::string& headerName);
