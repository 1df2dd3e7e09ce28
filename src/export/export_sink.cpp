#include "export/export_sink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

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
  switch (m_plan.kind) {
    case plat::ExportKind::Frames: {
      struct stat st {};
      if (::stat(m_plan.path.c_str(), &st) != 0) {
        if (::mkdir(m_plan.path.c_str(), 0777) != 0) {
          error = m_plan.path + ": the folder cannot be made";
          return false;
        }
        m_madeFolder = true;
      }
      break;
    }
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
      if (!plat::WritePng(path, image, error)) return false;
      m_written.push_back(path);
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
    plat::RgbaImage sheet{m_columns * m_plan.width, m_rows * m_plan.height, std::move(m_sheet)};
    ok = plat::WritePng(m_plan.path, sheet, error);
    if (ok) {
      if (!plat::WriteFileReplacing(SheetJsonPath(m_plan.path), SheetJson(m_plan, m_columns, m_rows), error)) {
        ::unlink(m_plan.path.c_str());  // a sheet without its description is no export
        ok = false;
      }
    }
  } else if (m_plan.kind == plat::ExportKind::Gif) {
    ok = m_gif->writer.Finish(m_plan.path, error);
  }
  m_encodeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return ok;
}

bool ExportSink::Finish(std::string& error) {
  Stop();
  m_finished = true;
  if (!m_error.empty()) {
    error = m_error;
    RemoveWritten();
    return false;
  }
  if (m_pushed != m_plan.frames) {
    error = "stopped after " + std::to_string(m_pushed) + " of " + std::to_string(m_plan.frames) + " frames";
    RemoveWritten();
    return false;
  }
  if (!WriteEnd(error)) {
    RemoveWritten();
    return false;
  }
  return true;
}

void ExportSink::Abandon() {
  Stop();
  m_finished = true;
  RemoveWritten();
}

void ExportSink::RemoveWritten() {
  for (const std::string& path : m_written) ::unlink(path.c_str());
  m_written.clear();
  if (m_madeFolder) ::rmdir(m_plan.path.c_str());  // only if it is empty again
  m_madeFolder = false;
}

double ExportSink::EncodeSeconds() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_encodeSeconds;
}

}  // namespace exporting
