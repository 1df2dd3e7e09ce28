// The settings of one run, as the command line gives them: headless or in a
// window, a frame limit, a fixed time step and a seed for repeatable runs,
// the automation's files (a script to play, one to record the session into)
// and how message boxes are answered. The window
// layer starts from them; automation (automation.h) parses them.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// The language of the interface's texts: Japanese, as they stand, or English.
// Default: GLIMMERLOOM_LANG in the environment, else Japanese.
enum class Language { Default, Japanese, English };

// How modal message boxes are answered without a person present.
enum class Answer { Default, Yes, No, Ok, Cancel };

struct Options {
  bool headless = false;
  long long frames = -1;  // -1: no limit
  bool fixedStep = false;
  bool hasSeed = false;
  std::uint32_t seed = 0;
  std::string scriptPath, screenshotPath, dumpPath;
  std::string recordPath;  // where the session's input is written as a script
  Answer answer = Answer::Default;
  Language language = Language::Default;
  bool help = false;
  // The command-line text for the emitter file loader: the positional
  // arguments as given, joined with single blanks.
  std::string emitterFile;
};

}  // namespace plat
