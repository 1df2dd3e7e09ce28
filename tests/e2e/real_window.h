// A real window for end-to-end runs: a private X server with a window
// manager, the editor driven by xdotool as a person would, its state read
// from the dumps it writes every 10 frames.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/run_editor.h"

namespace e2e {

inline bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

struct Child {
  pid_t pid = -1;
  void Start(const std::string& command) {
    pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);
      // Should the test process die without stopping it (a failed check that
      // aborts), the child goes too instead of running on.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  void Stop() {
    if (pid <= 0) return;
    ::kill(-pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    pid = -1;
  }
  // Whether it has ended (and, if so, it is reaped).
  bool Ended() {
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) pid = -1;
    return pid <= 0;
  }
  ~Child() { Stop(); }
};

// Centre of a rectangle [x, y, w, h].
inline double CX(const nlohmann::json& r) { return r[0].get<double>() + r[2].get<double>() / 2; }
inline double CY(const nlohmann::json& r) { return r[1].get<double>() + r[3].get<double>() / 2; }

inline const nlohmann::json* Find(const nlohmann::json& list, int id) {
  for (const auto& e : list)
    if (e["id"] == id) return &e;
  return nullptr;
}

// Where dialog `dialog` is in a dump's panels (and their layout), -1 when not open.
inline int PanelIndex(const nlohmann::json& dump, int dialog) {
  for (std::size_t i = 0; i < dump["panels"].size(); ++i)
    if (dump["panels"][i]["dialog"] == dialog) return static_cast<int>(i);
  return -1;
}

// Whether dialog `dialog` is open and laid out in the window (its dialog unit known).
inline bool PanelShown(const nlohmann::json& dump, int dialog) {
  const int i = PanelIndex(dump, dialog);
  return i >= 0 && dump["layout"]["panels"][i]["unit"][0].get<double>() > 0;
}

// A point given in a panel's dialog units, in window pixels; `layout` is the panel's entry in the dump's layout.
inline std::pair<double, double> PanelPoint(const nlohmann::json& layout, double x, double y) {
  return {layout["client"][0].get<double>() + x * layout["unit"][0].get<double>(),
          layout["client"][1].get<double>() + y * layout["unit"][1].get<double>()};
}

class RealWindow {
 public:
  std::string display, dump;
  std::string env;  // put before the editor's command line (VAR=value ...)
  // Boxes are answered by --answer ok, never shown, unless a test shows them
  // (false): then the box a software renderer raises at start is answered
  // with Enter before the editor steps.
  bool answerBoxes = true;
  Child xserver, wm, editor;

  bool Start(const std::string& screen = "1600x900x24", const std::string& args = "") {
    const std::string displayFile = TempPath("display.txt");
    ::unlink(displayFile.c_str());
    xserver.Start("exec Xvfb -displayfd 3 -screen 0 " + screen + " -nolisten tcp 3>'" + displayFile + "' 2>/dev/null");
    for (int i = 0; i < 100 && ReadFile(displayFile).empty(); ++i) Sleep(0.1);
    const std::string n = ReadFile(displayFile);
    if (n.empty()) return false;
    display = ":" + std::to_string(std::atoi(n.c_str()));
    wm.Start("DISPLAY=" + display + " exec openbox >/dev/null 2>&1");
    Sleep(1.0);
    return StartEditor(args);
  }

  // The editor (again) on the running display; true once it steps.
  bool StartEditor(const std::string& args = "") {
    dump = TempPath("live.json");
    ::unlink(dump.c_str());
    // The editor writes its state every 10 frames.
    std::string script;
    for (int f = 10; f <= 20000; f += 10) script += "@" + std::to_string(f) + " dump " + dump + "\n";
    WriteFile(TempPath("live.txt"), script);
    editor.Start("cd '" GLIMMERLOOM_SOURCE_DIR "' && DISPLAY=" + display + " SDL_VIDEODRIVER=x11 " + env + " exec '" GLIMMERLOOM_BINARY
                 "' " + (answerBoxes ? "--answer ok " : "") + args + " --script '" + TempPath("live.txt") + "' >/dev/null 2>&1");
    if (!answerBoxes) {
      // No step runs while the start-up box is up: Enter until the first dump comes.
      for (int i = 0; i < 40 && ReadDump(dump).is_discarded(); ++i) {
        Sleep(1.5);
        if (ReadDump(dump).is_discarded()) Tool("key Return");
      }
    }
    return Wait([&](const nlohmann::json& d) { return d["frame"].get<int>() >= 20; }, 60.0);
  }

  static void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000))); }

  // The latest complete dump (one being written is read again).
  nlohmann::json State() const {
    for (int i = 0; i < 50; ++i) {
      nlohmann::json d = ReadDump(dump);
      if (!d.is_discarded() && d.contains("frame")) return d;
      Sleep(0.05);
    }
    return nlohmann::json::object();
  }

  // Polls the dumps until `ok` holds (timing on a loaded machine varies).
  template <class F>
  bool Wait(F ok, double seconds = 10.0) const {
    for (int i = 0; i < seconds * 10; ++i) {
      const nlohmann::json d = State();
      if (d.contains("frame") && ok(d)) return true;
      Sleep(0.1);
    }
    return false;
  }

  int Tool(const std::string& args) const {
    return std::system(("DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1").c_str());
  }
  // The window's client area on the screen, from the X server: x, y, width, height.
  std::vector<int> Geometry() const {
    const std::string out = TempPath("geometry.txt");
    std::system(("W=$(DISPLAY=" + display + " xdotool search --name '^Glimmerloom ver1.01$' | head -1); DISPLAY=" +
                 display + " xwininfo -id $W >'" + out + "' 2>/dev/null").c_str());
    const std::string text = ReadFile(out);
    ::unlink(out.c_str());
    std::vector<int> g;
    for (const char* key : {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"}) {
      const auto at = text.find(key);
      g.push_back(at == std::string::npos ? -1 : std::atoi(text.c_str() + at + std::strlen(key)));
    }
    return g;
  }
  // A pointer move to window pixel (x, y).
  void MoveTo(double x, double y) const {
    Tool("search --sync --name '^Glimmerloom ver1.01$' mousemove --window %1 " + std::to_string(std::lround(x)) + " " +
         std::to_string(std::lround(y)));
  }
  // A click at window pixel (x, y): move, let a frame see the pointer, press, hold, release.
  void Click(double x, double y) const {
    MoveTo(x, y);
    Sleep(0.3);
    Tool("mousedown 1");
    Sleep(0.15);
    Tool("mouseup 1");
    Sleep(0.3);
  }
  // A key held across frames.
  void Key(const std::string& key) const {
    Tool("keydown " + key);
    Sleep(0.15);
    Tool("keyup " + key);
    Sleep(0.15);
  }

  // Types into whatever has the keyboard (the browser's name box), then Enter.
  void TypeLine(const std::string& text) const {
    Tool("type --delay 60 '" + text + "'");
    Sleep(0.5);
    Key("Return");
  }

  // Opens popup `popup` (1-based) by its title and clicks item `id` in it.
  bool Choose(int popup, int id) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const nlohmann::json d = State();
      const nlohmann::json* title = Find(d["layout"]["menu"], popup);
      if (!title) return false;
      Click(CX((*title)["rect"]), CY((*title)["rect"]));
      if (!Wait([id](const nlohmann::json& s) { return Find(s["layout"]["menu"], id) != nullptr; }, 4.0)) continue;
      const nlohmann::json open = State();
      const nlohmann::json* item = Find(open["layout"]["menu"], id);
      if (!item) continue;
      Click(CX((*item)["rect"]), CY((*item)["rect"]));
      return true;
    }
    return false;
  }
  // A key pressed with Ctrl held (ctrl+z), across frames.
  void Chord(const std::string& key) const {
    Tool("keydown ctrl");
    Sleep(0.15);
    Key(key);
    Tool("keyup ctrl");
    Sleep(0.15);
  }

  ~RealWindow() {
    editor.Stop();
    wm.Stop();
    xserver.Stop();
    for (const char* name : {"live.json", "live.txt", "display.txt"}) ::unlink(TempPath(name).c_str());
  }
};



}  // namespace e2e
