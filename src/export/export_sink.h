// Where an export's frames go: numbered PNGs in a folder, one sprite sheet
// with its JSON description, or a looping GIF. Frames are encoded on a worker
// thread while the editor draws the next one. Everything is written into a
// staging folder beside the target and moved into place only once the whole
// run succeeded: a failed or stopped export leaves what was there before,
// byte for byte, and removes the staging folder. Each file replaces another
// as a save does: through its links, keeping its permissions, owner and group.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/options.h"

namespace exporting {

struct ExportPlan {
  plat::ExportKind kind = plat::ExportKind::None;
  std::string path;    // the folder, sheet or GIF as given
  std::string source;  // the effect or emitter file exported, as given ("" for the start effect)
  int width = 0, height = 0;
  int frames = 0;
  int every = 1;           // steps between frames
  bool transparent = true;
  bool premultiplied = false;    // a transparent picture's colour is premultiplied
  int warmup = 0;                // updates before the first frame
  int loopPeriod = 0;            // a closed loop's updates (0: not a loop)
  std::uint32_t background = 0;  // ARGB, for the cells of a sheet no frame fills
};

// The frame rate of an export: steps of 16 ms, one frame every `every`.
double ExportFps(int every);
// A frame's file in an exported folder: frame_0000.png, with more digits when needed.
std::string FrameFileName(int index, int frames);
// The sheet's description beside it: FILE.png gives FILE.json.
std::string SheetJsonPath(const std::string& sheetPath);
// The sheet's description: each frame's rectangle, the grid, count and rate.
std::string SheetJson(const ExportPlan& plan, int columns, int rows);
// Whether `name` is one of the numbered frames an export writes
// ("frame_" then at least four digits, ".png").
bool IsFrameFileName(const std::string& name);

class ExportSink {
 public:
  explicit ExportSink(ExportPlan plan);
  ~ExportSink();  // an export not finished is abandoned: what it wrote goes
  ExportSink(const ExportSink&) = delete;
  ExportSink& operator=(const ExportSink&) = delete;

  // Makes the staging folder and starts the worker.
  bool Start(std::string& error);
  // Hands over the next frame (straight RGBA, width x height); waits while
  // the worker is a few frames behind. False once the worker has failed.
  bool Push(std::vector<std::uint8_t> rgba);
  // Whether Push would return at once (the worker has room, or has failed).
  bool HasRoom() const;
  // Waits for the worker, writes what is written at the end (sheet, GIF),
  // then moves the whole output into place (a frames export's older frames
  // beyond the new sequence go then). On failure nothing at the target has
  // changed and the staging folder is removed.
  bool Finish(std::string& error);
  // Stops without writing; removes the staging folder.
  void Abandon();
  // Seconds the worker spent encoding and writing.
  double EncodeSeconds() const;

 private:
  struct Frame {
    int index;
    std::vector<std::uint8_t> rgba;
  };
  void Work();
  bool Encode(Frame& frame, std::string& error);
  bool WriteEnd(std::string& error);
  bool Commit(std::string& error);
  // Removes every staging folder.
  void RemoveStaging();
  // The staging folder in the folder of `target`: the first one when that is
  // the same folder, else one made there; empty with `error` when none can be.
  std::string StagingBeside(const std::string& target, std::string& error);
  void Stop();
  // The file in the staging folder that becomes `finalPath`.
  std::string Staged(const std::string& finalPath) const;

  ExportPlan m_plan;
  int m_columns = 1, m_rows = 1;
  std::vector<std::uint8_t> m_sheet;
  struct GifState;
  GifState* m_gif = nullptr;
  std::string m_staging;               // the staging folder; empty once gone
  std::vector<std::string> m_otherStaging;  // staging folders beside targets elsewhere (reached through links)
  bool m_newFolder = false;            // a frames export whose folder the staging folder becomes
  std::vector<std::string> m_targets;  // where the staged files go, in order
  bool m_finished = false;

  std::thread m_worker;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Frame> m_queue;
  int m_pushed = 0;
  bool m_closing = false;
  bool m_busy = false;
  std::string m_error;  // the worker's first failure
  double m_encodeSeconds = 0.0;
};

}  // namespace exporting
