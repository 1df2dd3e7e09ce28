#include "export/export_sink.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>

#include "platform/automation/export_options.h"
#include "platform/automation/json_writer.h"
#include "platform/image_out/image_out.h"
#include "platform/os/system.h"

namespace exporting {
namespace {

constexpr double STEP_SECONDS = 0.016;
constexpr std::size_t QUEUE_MAX = 3;  // frames waiting for the worker

// GIF delays are whole hundredths of a second.
int GifDelay(int every) { return std::max(2, static_cast<int>(std::lround(STEP_SECONDS * 100.0 * every))); }

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const std::size_t slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

// A new hidden folder in `folder`, on the target's file system so its files
// can be renamed into place; empty with errno set when it cannot be made.
std::string MakeStaging(const std::string& folder) {
  std::string name = Join(folder, ".glimmerloom-export-XXXXXX");
  return ::mkdtemp(name.data()) ? name : std::string();
}

// A failure to write a staged file is told with the target's name. False.
bool NameTarget(std::string& error, const std::string& staged, const std::string& target) {
  if (error.rfind(staged, 0) == 0) error.replace(0, staged.size(), target);
  return false;
}

bool IsPlainFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether two paths name the same folder.
bool SameFolder(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The whole of a file the export wrote or keeps, read back.
bool ReadBack(const std::string& path, std::string& bytes, std::string& error) {
  return plat::ReadWholeFile(path, std::numeric_limits<std::size_t>::max(), bytes, error);
}

// One file of the output on its way into place.
struct Move {
  std::string name;    // the target as the export names it
  std::string staged;  // the new file, in a staging folder in the folder of `target`
  std::string target;  // the file it replaces: `name` with its links followed
  std::string kept;    // where what `target` held waits until every file is in place
  bool inPlace = false;  // written over `target`, which stays the same file (its links, owner and group)
};

// Moves each staged file over its target as one step: whatever a target held
// is first set aside (renamed into its staging folder, or for a file written
// in place copied there), so when any move fails every file goes back where it
// was. False with `error`; `undone` false when even putting things back failed
// (the staging folders must stay).
bool MoveIntoPlace(const std::vector<Move>& moves, std::string& error, bool& undone) {
  undone = true;
  std::vector<std::size_t> aside, placed;
  auto fail = [&error](const std::string& name, const std::string& why) {
    error = name + ": " + why;
    return false;
  };
  bool ok = true;
  for (std::size_t i = 0; ok && i < moves.size(); ++i) {
    const Move& m = moves[i];
    struct stat st {};
    if (::lstat(m.target.c_str(), &st) != 0) {
      if (errno != ENOENT) ok = fail(m.name, std::strerror(errno));
    } else if (S_ISDIR(st.st_mode)) {
      error = m.name + " is a folder";
      ok = false;
    } else if (m.inPlace) {
      std::string old;
      ok = ReadBack(m.target, old, error) && plat::WriteFileReplacing(m.kept, old, error);
    } else if (::rename(m.target.c_str(), m.kept.c_str()) != 0) {
      ok = fail(m.name, std::strerror(errno));
    } else {
      aside.push_back(i);
    }
  }
  for (std::size_t i = 0; ok && i < moves.size(); ++i) {
    const Move& m = moves[i];
    if (m.inPlace) {
      std::string bytes;
      ok = ReadBack(m.staged, bytes, error) && plat::WriteFileInPlace(m.target, bytes, error) == plat::WriteOutcome::Written;
    } else if (::rename(m.staged.c_str(), m.target.c_str()) != 0) {
      ok = fail(m.name, std::strerror(errno));
    }
    if (ok) placed.push_back(i);
  }
  if (ok) return true;
  for (auto i = placed.rbegin(); i != placed.rend(); ++i) {
    const Move& m = moves[*i];
    std::string old, ignored;
    if (m.inPlace)
      undone = ReadBack(m.kept, old, ignored) && plat::WriteFileInPlace(m.target, old, ignored) == plat::WriteOutcome::Written && undone;
    else
      undone = ::rename(m.target.c_str(), m.staged.c_str()) == 0 && undone;
  }
  for (auto i = aside.rbegin(); i != aside.rend(); ++i)
    undone = ::rename(moves[*i].kept.c_str(), moves[*i].target.c_str()) == 0 && undone;
  return false;
}

}  // namespace

struct ExportSink::GifState {
  plat::GifWriter writer;
};

double ExportFps(int every) { return 1.0 / (STEP_SECONDS * every); }

std::string FrameFileName(int index, int frames) {
  int digits = 4;
  for (int n = frames - 1; n >= 10000; n /= 10) ++digits;
  char name[64];
  std::snprintf(name, sizeof name, "frame_%0*d.png", digits, index);
  return name;
}

std::string SheetJsonPath(const std::string& sheetPath) {
  const std::size_t slash = sheetPath.find_last_of('/');
  const std::size_t dot = sheetPath.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return sheetPath + ".json";
  return sheetPath.substr(0, dot) + ".json";
}

bool IsFrameFileName(const std::string& name) {
  const std::string head = "frame_", tail = ".png";
  if (name.size() < head.size() + 4 + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  for (std::size_t i = head.size(); i < name.size() - tail.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

std::string SheetJson(const ExportPlan& plan, int columns, int rows) {
  plat::JsonWriter w;
  w.BeginObject();
  w.Key("image");
  w.Value(BaseName(plan.path));
  w.Key("source");
  w.Value(plan.source);
  w.Key("frame_count");
  w.Value(plan.frames);
  w.Key("fps");
  w.Value(ExportFps(plan.every));
  w.Key("columns");
  w.Value(columns);
  w.Key("rows");
  w.Value(rows);
  w.Key("width");
  w.Value(columns * plan.width);
  w.Key("height");
  w.Value(rows * plan.height);
  // How a game blends the sheet: straight alpha with (SRC_ALPHA, ONE_MINUS_SRC_ALPHA),
  // premultiplied with (ONE, ONE_MINUS_SRC_ALPHA).
  w.Key("alpha");
  w.Value(!plan.transparent ? "opaque" : plan.premultiplied ? "premultiplied" : "straight");
  // A loop: the frame after the last is the first again.
  if (plan.loopPeriod > 0) {
    w.Key("loop");
    w.BeginObject();
    w.Key("warmup");
    w.Value(plan.warmup);
    w.Key("period");
    w.Value(plan.loopPeriod);
    w.EndObject();
  }
  w.Key("frames");
  w.BeginArray();
  for (int i = 0; i < plan.frames; ++i) {
    w.BeginObject();
    w.Key("x");
    w.Value((i % columns) * plan.width);
    w.Key("y");
    w.Value((i / columns) * plan.height);
    w.Key("w");
    w.Value(plan.width);
    w.Key("h");
    w.Value(plan.height);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  return w.str() + "\n";
}

ExportSink::ExportSink(ExportPlan plan) : m_plan(std::move(plan)) {}

ExportSink::~ExportSink() {
  if (!m_finished) Abandon();
  delete m_gif;
}

bool ExportSink::Start(std::string& error) {
  // The staging folder: inside an existing frames folder, else beside the target.
  std::string folder = FolderOf(m_plan.path);
  if (m_plan.kind == plat::ExportKind::Frames) {
    struct stat st {};
    m_newFolder = ::stat(m_plan.path.c_str(), &st) != 0;
    if (!m_newFolder) folder = m_plan.path;
  }
  m_staging = MakeStaging(folder);
  if (m_staging.empty()) {
    error = folder + ": the staging folder cannot be made (" + std::strerror(errno) + ")";
    return false;
  }
  switch (m_plan.kind) {
    case plat::ExportKind::Frames: break;
    case plat::ExportKind::Sheet: {
      plat::SheetGrid(m_plan.frames, m_columns, m_rows);
      const std::size_t pixels = static_cast<std::size_t>(m_columns) * m_plan.width * m_rows * m_plan.height;
      m_sheet.assign(pixels * 4, 0);
      if (!m_plan.transparent) {
        for (std::size_t i = 0; i < pixels; ++i) {
          m_sheet[i * 4 + 0] = static_cast<std::uint8_t>(m_plan.background >> 16);
          m_sheet[i * 4 + 1] = static_cast<std::uint8_t>(m_plan.background >> 8);
          m_sheet[i * 4 + 2] = static_cast<std::uint8_t>(m_plan.background);
          m_sheet[i * 4 + 3] = 0xFF;
        }
      }
      break;
    }
    case plat::ExportKind::Gif:
      m_gif = new GifState;
      if (!m_gif->writer.Begin(m_plan.width, m_plan.height, GifDelay(m_plan.every), m_plan.transparent, error))
        return false;
      break;
    case plat::ExportKind::None:
      error = "nothing to export";
      return false;
  }
  m_worker = std::thread([this] { Work(); });
  return true;
}

bool ExportSink::Push(std::vector<std::uint8_t> rgba) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return m_queue.size() < QUEUE_MAX || !m_error.empty(); });
  if (!m_error.empty()) return false;
  m_queue.push_back({m_pushed++, std::move(rgba)});
  m_changed.notify_all();
  return true;
}

bool ExportSink::HasRoom() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_queue.size() < QUEUE_MAX || !m_error.empty();
}

void ExportSink::Work() {
  for (;;) {
    Frame frame;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_changed.wait(lock, [this] { return !m_queue.empty() || m_closing; });
      if (m_queue.empty()) return;
      frame = std::move(m_queue.front());
      m_queue.pop_front();
      m_busy = true;
    }
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = Encode(frame, error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_encodeSeconds += seconds;
    m_busy = false;
    if (!ok && m_error.empty()) m_error = error;
    if (!ok) m_queue.clear();
    m_changed.notify_all();
  }
}

bool ExportSink::Encode(Frame& frame, std::string& error) {
  plat::RgbaImage image{m_plan.width, m_plan.height, std::move(frame.rgba)};
  switch (m_plan.kind) {
    case plat::ExportKind::Frames: {
      const std::string path = Join(m_plan.path, FrameFileName(frame.index, m_plan.frames));
      if (!plat::WritePng(Staged(path), image, error)) return NameTarget(error, Staged(path), path);
      m_targets.push_back(path);
      return true;
    }
    case plat::ExportKind::Sheet: {
      const std::size_t sheetRow = static_cast<std::size_t>(m_columns) * m_plan.width * 4;
      const std::size_t frameRow = static_cast<std::size_t>(m_plan.width) * 4;
      const std::size_t x = static_cast<std::size_t>(frame.index % m_columns) * frameRow;
      const std::size_t y = static_cast<std::size_t>(frame.index / m_columns) * m_plan.height;
      for (int r = 0; r < m_plan.height; ++r)
        std::copy_n(image.pixels.data() + r * frameRow, frameRow, m_sheet.data() + (y + r) * sheetRow + x);
      return true;
    }
    case plat::ExportKind::Gif: return m_gif->writer.AddFrame(image, error);
    case plat::ExportKind::None: break;
  }
  error = "nothing to export";
  return false;
}

void ExportSink::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closing = true;
    m_changed.notify_all();
  }
  if (m_worker.joinable()) m_worker.join();
}

bool ExportSink::WriteEnd(std::string& error) {
  const auto start = std::chrono::steady_clock::now();
  bool ok = true;
  if (m_plan.kind == plat::ExportKind::Sheet) {
    // A sheet without its description is no export: both move into place or neither.
    plat::RgbaImage sheet{m_columns * m_plan.width, m_rows * m_plan.height, std::move(m_sheet)};
    const std::string json = SheetJsonPath(m_plan.path);
    ok = (plat::WritePng(Staged(m_plan.path), sheet, error) || NameTarget(error, Staged(m_plan.path), m_plan.path)) &&
         (plat::WriteFileReplacing(Staged(json), SheetJson(m_plan, m_columns, m_rows), error) ||
          NameTarget(error, Staged(json), json));
    m_targets = {m_plan.path, json};
  } else if (m_plan.kind == plat::ExportKind::Gif) {
    ok = m_gif->writer.Finish(Staged(m_plan.path), error) || NameTarget(error, Staged(m_plan.path), m_plan.path);
    m_targets = {m_plan.path};
  }
  m_encodeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return ok;
}

bool ExportSink::Finish(std::string& error) {
  Stop();
  m_finished = true;
  if (!m_error.empty()) {
    error = m_error;
    RemoveStaging();
    return false;
  }
  if (m_pushed != m_plan.frames) {
    error = "stopped after " + std::to_string(m_pushed) + " of " + std::to_string(m_plan.frames) + " frames";
    RemoveStaging();
    return false;
  }
  if (!WriteEnd(error) || !Commit(error)) {
    RemoveStaging();
    return false;
  }
  RemoveStaging();
  return true;
}

void ExportSink::Abandon() {
  Stop();
  m_finished = true;
  RemoveStaging();
}

std::string ExportSink::Staged(const std::string& finalPath) const { return Join(m_staging, BaseName(finalPath)); }

std::string ExportSink::StagingBeside(const std::string& target, std::string& error) {
  const std::string folder = FolderOf(target);
  if (SameFolder(folder, FolderOf(m_staging))) return m_staging;
  for (const std::string& other : m_otherStaging)
    if (SameFolder(folder, FolderOf(other))) return other;
  const std::string made = MakeStaging(folder);
  if (made.empty()) {
    error = folder + ": the staging folder cannot be made (" + std::strerror(errno) + ")";
    return {};
  }
  m_otherStaging.push_back(made);
  return made;
}

bool ExportSink::Commit(std::string& error) {
  if (m_newFolder) {
    // The staging folder holds exactly the new sequence: it becomes the folder,
    // with a new folder's permissions.
    if (::chmod(m_staging.c_str(), plat::NewFolderMode()) != 0 || ::rename(m_staging.c_str(), m_plan.path.c_str()) != 0) {
      error = m_plan.path + ": " + std::strerror(errno);
      return false;
    }
    m_staging.clear();
    return true;
  }
  // Each file goes where its links lead, from a staging folder in that folder,
  // so the last step is a rename there (or a write in place), and takes what
  // the file it replaces is.
  std::vector<Move> moves;
  for (const std::string& name : m_targets) {
    Move m;
    m.name = name;
    m.staged = Staged(name);
    if (!plat::FinalTarget(name, m.target, error)) return false;
    const std::string staging = StagingBeside(m.target, error);
    if (staging.empty()) return false;
    if (staging != m_staging) {
      const std::string there = Join(staging, BaseName(name));
      if (::rename(m.staged.c_str(), there.c_str()) != 0) {
        if (errno != EXDEV) {
          error = name + ": " + std::strerror(errno);
          return false;
        }
        // Another file system: a copy, whole on its disk before anything is replaced.
        std::string bytes;
        if (!ReadBack(m.staged, bytes, error)) return NameTarget(error, m.staged, name);
        if (!plat::WriteFileReplacing(there, bytes, error)) return NameTarget(error, there, name);
      }
      m.staged = there;
    }
    const std::string kept = Join(staging, ".replaced");
    if (::mkdir(kept.c_str(), 0700) != 0 && errno != EEXIST) {
      error = kept + ": " + std::strerror(errno);
      return false;
    }
    m.kept = Join(kept, std::to_string(moves.size()));
    const plat::Adoption adopted = plat::AdoptFile(m.staged, m.target, error);
    if (adopted == plat::Adoption::Failed) return false;
    m.inPlace = adopted == plat::Adoption::InPlace;
    moves.push_back(std::move(m));
  }
  bool undone = true;
  if (!MoveIntoPlace(moves, error, undone)) {
    if (!undone) {
      // Some earlier file could not be put back: it is still in a staging folder, which stays.
      error += " (the previous files are kept in " + m_staging;
      for (const std::string& other : m_otherStaging) error += ", " + other;
      error += ")";
      m_staging.clear();
      m_otherStaging.clear();
    }
    return false;
  }
  if (m_plan.kind == plat::ExportKind::Frames) {
    // Exactly the new sequence: older numbered frames beyond it go; nothing else is touched.
    std::vector<std::string> names;
    for (const std::string& target : m_targets) names.push_back(BaseName(target));
    std::sort(names.begin(), names.end());
    if (DIR* dir = ::opendir(m_plan.path.c_str())) {
      std::vector<std::string> stale;
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (IsFrameFileName(name) && !std::binary_search(names.begin(), names.end(), name) &&
            IsPlainFile(Join(m_plan.path, name)))
          stale.push_back(name);
      }
      ::closedir(dir);
      for (const std::string& name : stale) ::unlink(Join(m_plan.path, name).c_str());
    }
  }
  return true;
}

void ExportSink::RemoveStaging() {
  std::error_code ec;
  if (!m_staging.empty()) std::filesystem::remove_all(m_staging, ec);
  for (const std::string& other : m_otherStaging) std::filesystem::remove_all(other, ec);
  m_staging.clear();
  m_otherStaging.clear();
}

double ExportSink::EncodeSeconds() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_encodeSeconds;
}

}  // namespace exporting
