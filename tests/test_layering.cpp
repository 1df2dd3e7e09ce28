// The tree is the architecture: every `#include "..."` between units of src/
// must point down the layers below, and no unit may reach itself through its
// includes. A unit is foo.cpp with foo.h; its folder is its layer.
//
//   shell                    entry, loop, module order, the state dump
//   export                   exports and the scene screenshot, over the modules' drawing
//   editor, diagnostics      the modules, each folder using only those listed
//   editor/panels            the editing panels, below the editor's commands
//   particle, scene, view,   below it
//   input
//   frame                    the device, the loop's figures, panel refreshes
//   platform (Startup)       the platform as a whole
//   platform/automation      command line, scripts, JSON
//   platform/draw, ui        drawing helpers on the device; the interface on the window
//   platform/image_out       PNG and GIF encoders for exports
//   platform/gfx             the recorded device and its OpenGL replay
//   platform/os              window, messages, boxes, clock, files
//   platform/input, import   raw input and the devices; model import
//   platform/math            value types and math
//   resources                the menu, dialog templates and icon as data
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Source files by path relative to src/, with their text.
using Tree = std::map<std::string, std::string>;

std::string UnitOf(const std::string& path) { return path.substr(0, path.rfind('.')); }
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// What each folder may include besides itself.
const std::map<std::string, std::set<std::string>>& AllowedFolders() {
  static const std::map<std::string, std::set<std::string>> allowed = [] {
    const std::set<std::string> platformServices = {"platform/math", "platform/input", "platform/os", "platform/ui",
                                                    "platform/gfx",  "platform/draw",  "platform/import"};
    auto module = [&](std::set<std::string> modules) {
      modules.insert(platformServices.begin(), platformServices.end());
      modules.insert("frame");
      modules.insert("resources");
      return modules;
    };
    std::map<std::string, std::set<std::string>> a = {
        {"resources", {}},
        {"platform/math", {}},
        {"platform/import", {}},
        {"platform/import/importer", {"platform/import"}},
        {"platform/input", {"platform/math"}},
        {"platform/os", {"platform/math", "platform/input", "resources"}},
        {"platform/ui", {"platform/math", "platform/input", "platform/os", "resources"}},
        {"platform/gfx", {"platform/math", "platform/os"}},
        {"platform/draw", {"platform/math", "platform/os", "platform/gfx", "platform/import"}},
        {"platform/image_out", {"platform/os"}},
        {"platform", {"platform/os", "platform/ui"}},
        {"platform/sanitize", {}},
        {"frame", {"platform/math", "platform/os", "platform/gfx"}},
        {"input", module({})},
        {"view", module({"input"})},
        {"scene", module({"input", "view"})},
        {"particle", module({"input", "view", "scene"})},
        {"editor/panels", module({"input", "view", "scene", "particle"})},
        {"editor", module({"input", "view", "scene", "particle", "editor/panels"})},
        {"diagnostics", module({"input", "view", "scene", "particle"})},
        {"export", module({"input", "view", "scene", "particle", "editor/panels", "editor", "platform/automation",
                           "platform/image_out"})},
    };
    std::set<std::string> everything;
    for (const auto& [folder, uses] : a) everything.insert(folder);
    a["platform/automation"] = platformServices;
    a["platform/automation"].insert("resources");
    everything.insert("platform/automation");
    a["shell"] = everything;
    return a;
  }();
  return allowed;
}

// Headers only the platform may include: its internal seams and the
// third-party libraries it hides.
bool PlatformOnly(const std::string& include, bool quoted) {
  if (quoted)
    return include == "platform/os/window.h" || include == "platform/ui/interface.h" || include == "platform/ui/widgets.h" ||
           include == "platform/ui/picture_controls.h";
  for (const char* prefix : {"SDL2/", "SDL.h", "epoxy/", "GL/", "imgui", "backends/imgui", "X11/", "assimp/", "png.h",
                             "zlib.h", "gif_lib.h", "libimagequant.h", "omp.h"})
    if (include.rfind(prefix, 0) == 0) return true;
  return false;
}

struct Include {
  std::string from;  // file
  std::string to;    // as written
  bool quoted = true;
};

std::vector<Include> IncludesOf(const Tree& tree) {
  static const std::regex line(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  std::vector<Include> out;
  for (const auto& [path, text] : tree) {
    std::istringstream in(text);
    std::string l;
    std::smatch m;
    while (std::getline(in, l))
      if (std::regex_search(l, m, line)) out.push_back({path, m[2].str(), m[1].str() == "\""});
  }
  return out;
}

// Every breach of the layering, one line each; empty when the tree is sound.
std::vector<std::string> LayeringProblems(const Tree& tree) {
  std::vector<std::string> problems;
  const auto& allowed = AllowedFolders();
  std::map<std::string, std::set<std::string>> unitUses;
  std::set<std::string> units;
  for (const auto& [path, text] : tree) units.insert(UnitOf(path));
  for (const Include& inc : IncludesOf(tree)) {
    const std::string from = FolderOf(inc.from);
    if (PlatformOnly(inc.to, inc.quoted) && from.rfind("platform", 0) != 0)
      problems.push_back(inc.from + " includes " + inc.to + ", which only the platform may include");
    if (!inc.quoted || !tree.count(inc.to)) continue;  // system headers, tests' own headers
    if (UnitOf(inc.to) != UnitOf(inc.from)) unitUses[UnitOf(inc.from)].insert(UnitOf(inc.to));
    const std::string to = FolderOf(inc.to);
    if (to == from) continue;
    const auto rule = allowed.find(from);
    if (rule == allowed.end()) {
      problems.push_back(inc.from + ": folder " + from + " has no place in the layers");
    } else if (!rule->second.count(to)) {
      problems.push_back(inc.from + " includes " + inc.to + ": " + from + " may not use " + to);
    }
    if (inc.to == "shell/state_dump.h" && inc.from != "shell/main.cpp" && UnitOf(inc.from) != "shell/state_dump")
      problems.push_back(inc.from + " includes the state dump, which only the main loop calls");
  }

  // Cycles between units: a depth-first search that reports each cycle it closes.
  std::map<std::string, int> state;  // 0 new, 1 on the path, 2 done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& u) {
    state[u] = 1;
    path.push_back(u);
    for (const std::string& v : unitUses[u]) {
      if (state[v] == 1) {
        std::string cycle;
        for (auto it = std::find(path.begin(), path.end(), v); it != path.end(); ++it) cycle += *it + " -> ";
        problems.push_back("include cycle: " + cycle + v);
      } else if (state[v] == 0) {
        visit(v);
      }
    }
    path.pop_back();
    state[u] = 2;
  };
  for (const std::string& u : units)
    if (state[u] == 0) visit(u);

  std::map<std::string, int> unitsInFolder;
  for (const std::string& u : units) ++unitsInFolder[FolderOf(u)];
  for (const auto& [folder, count] : unitsInFolder)
    if (count > 12) problems.push_back("folder " + folder + " holds " + std::to_string(count) + " units (at most 12)");
  return problems;
}

Tree ReadSourceTree(const char* folder = "src") {
  Tree tree;
  const fs::path root = fs::path(GLIMMERLOOM_SOURCE_DIR) / folder;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c")) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    tree[fs::relative(entry.path(), root).generic_string()] = text.str();
  }
  return tree;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The particle runtime is a library of its own: it includes only its own
// headers and the system's, never the editor's (src/), and only its OpenGL
// renderer and player reach a window or GL.
TEST(Layering, TheParticleRuntimeStandsOnItsOwn) {
  const Tree runtime = ReadSourceTree("runtime");
  ASSERT_GT(runtime.size(), 5u) << "the runtime was not found";
  std::vector<std::string> problems;
  for (const Include& inc : IncludesOf(runtime)) {
    const std::string folder = FolderOf(inc.from);
    // The folder itself or one below it: "glfx/" (the simulation) is not "gl/".
    auto within = [&](const std::string& top) { return folder == top || folder.rfind(top + "/", 0) == 0; };
    const bool graphical = within("gl") || within("player");
    if (!graphical && PlatformOnly(inc.to, inc.quoted))
      problems.push_back(inc.from + " includes " + inc.to + ": the simulation draws nothing");
    if (!inc.quoted) continue;
    const bool own = runtime.count(inc.to) || runtime.count("include/" + inc.to) ||
                     runtime.count(folder + "/" + inc.to);
    if (!own) problems.push_back(inc.from + " includes " + inc.to + ", which is not the runtime's own");
  }
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST(Layering, TheSourceTreeIncludesOnlyDownwardAndHasNoCycle) {
  const Tree tree = ReadSourceTree();
  ASSERT_GT(tree.size(), 100u) << "the source tree was not found";
  const std::vector<std::string> problems = LayeringProblems(tree);
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// The checker itself, on small trees that break one rule each.
TEST(Layering, CatchesUpwardIncludesCyclesAndHiddenLibraries) {
  struct Case {
    const char* what;
    Tree tree;
    const char* expected;  // part of the one problem reported
  };
  const std::vector<Case> cases = {
      {"the platform reaches a module",
       {{"platform/os/os.cpp", "#include \"particle/emitter.h\"\n"}, {"particle/emitter.h", ""}},
       "platform/os may not use particle"},
      {"a module reaches the shell",
       {{"scene/sky_dome.cpp", "#include \"shell/main.h\"\n"}, {"shell/main.h", ""}},
       "scene may not use shell"},
      {"the window includes the interface",
       {{"platform/os/os.cpp", "#include \"platform/ui/dialog.h\"\n"}, {"platform/ui/dialog.h", ""}},
       "platform/os may not use platform/ui"},
      {"two modules use each other",
       {{"view/camera.cpp", "#include \"view/camera.h\"\n#include \"view/light.h\"\n"},
        {"view/camera.h", ""},
        {"view/light.cpp", "#include \"view/camera.h\"\n"},
        {"view/light.h", ""}},
       "include cycle: view/camera -> view/light -> view/camera"},
      {"a module includes SDL",
       {{"input/keyboard.cpp", "#include <SDL2/SDL.h>\n"}},
       "only the platform may include"},
      {"a module reads the state dump",
       {{"diagnostics/debug_text.cpp", "#include \"shell/state_dump.h\"\n"}, {"shell/state_dump.h", ""}},
       "the state dump"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> problems = LayeringProblems(c.tree);
    bool found = false;
    for (const std::string& p : problems) found = found || p.find(c.expected) != std::string::npos;
    EXPECT_TRUE(found) << c.what << ": got\n" << Joined(problems);
  }
  Tree crowded;
  for (int i = 0; i < 13; ++i) crowded["scene/mesh" + std::to_string(i) + ".cpp"] = "";
  EXPECT_EQ(LayeringProblems(crowded), std::vector<std::string>{"folder scene holds 13 units (at most 12)"});
}

}  // namespace
