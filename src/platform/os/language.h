// The interface's language. Japanese shows the editor's texts exactly as they
// stand; English shows each known Japanese text as its English gloss (the
// editor's own from resources, the platform's own for the file browser and
// the box buttons). Texts with run-time parts (a file name, a reason) are
// matched as patterns, so those parts are never translated.
#pragma once

#include <string>
#include <string_view>

#include "platform/os/options.h"

namespace plat {

// Japanese or English; Default takes GLIMMERLOOM_LANG ("ja" or "en") from the
// environment, else Japanese. An unknown value there is reported on standard
// error and ignored.
void SetLanguage(Language language);
// The language the user's settings keep: taken unless the command line or
// GLIMMERLOOM_LANG chose one for this run.
void SetSettingsLanguage(Language language);
Language CurrentLanguage();
// "ja" or "en".
const char* LanguageCode();

// The text as the interface shows it in the current language.
std::string DisplayText(std::string_view text);

// The text in English, or itself when no gloss matches (for tests).
std::string EnglishText(std::string_view text);

}  // namespace plat
