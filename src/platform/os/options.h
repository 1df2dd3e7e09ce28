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

// What an export writes: numbered PNGs into a folder, one sprite sheet (PNG
// plus a JSON description beside it) or a looping animated GIF.
enum class ExportKind { None, Frames, Sheet, Gif };

// An export run: which frames of the effect are drawn, how, and where to.
struct ExportOptions {
  ExportKind kind = ExportKind::None;
  std::string path;
  bool scene = false;            // the whole scene (without the overlay), not the particles alone
  bool hasBackground = false;    // else transparent, or the scene's clear colour with --export-scene
  bool transparent = true;       // with hasBackground: transparent, else backgroundArgb
  std::uint32_t backgroundArgb = 0xFF000000u;
  bool premultiplied = false;    // a transparent picture's colour is premultiplied by its alpha
  bool loop = false;             // warm-up and frames chosen so the run closes into a loop
  int width = 256, height = 256;  // of each frame
  int frames = 32;
  int every = 1;    // steps between frames
  int warmup = 60;  // steps before the first frame
  bool hasCamera = false;
  float eye[3] = {}, lookAt[3] = {};
  float fov = 0.0f;  // degrees; 0 keeps the editor's
};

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
  ExportOptions exporting;
};

}  // namespace plat
