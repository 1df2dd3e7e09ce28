/*
 * A file browser drawn with Dear ImGui answers GetOpenFileName and GetSaveFileName requests.
 * RunFileDialog reads the OPENFILENAME request into a Dialog, then either replays answers queued
 * by scripts or runs the browser modally, one Frame per frame. Every typed name, double-clicked
 * file or queued answer passes through filedlg::PressOk, which decides whether it picks a file,
 * enters a folder, changes the filter patterns or is refused with a message. Dialog::Press applies
 * that outcome to the browser's state. Folder contents come from filedlg::ListFolder, filtered by
 * the patterns from ParseFilterList or from a typed wildcard. The queue g_answers is shared by
 * every dialog that runs and is consumed front first.
 */
#include "platform/ui/file_dialog.h"

#include <sys/stat.h>

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>

#include "platform/input/input_observer.h"
#include "platform/os/language.h"
#include "platform/os/system.h"
#include "platform/ui/interface.h"
#include "platform/ui/widgets.h"

namespace plat {
namespace fs = std::filesystem;

namespace {

// One scripted answer: either a cancel, or a text handled as if it were typed into the name box,
// relative to the dialog's current folder.
struct QueuedAnswer {
  bool cancel = false;
  std::string path;
};
// Filled by the Queue functions and drained by AnswerFromQueue one entry per attempt, so entries
// left over carry on to the next dialog that runs.
std::deque<QueuedAnswer> g_answers;

// Only A-Z fold; other bytes, UTF-8 ones included, pass unchanged, so matching and sorting ignore
// case only for ASCII letters.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Splits on ';' and trims spaces at both ends, dropping empty pieces: " *.png; ;*.jpg " gives
// {"*.png", "*.jpg"}. The loop runs while start <= size so that the piece after the last ';' is
// taken; an empty text gives nothing.
std::vector<std::string> SplitPatterns(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    // find returns npos when no ';' remains, and the min turns that into the text's end.
    const std::size_t end = std::min(text.find(';', start), text.size());
    std::string p = text.substr(start, end - start);
    while (!p.empty() && p.front() == ' ') p.erase(p.begin());
    while (!p.empty() && p.back() == ' ') p.pop_back();
    if (!p.empty()) out.push_back(p);
    start = end + 1;
  }
  return out;
}

// The folder a path names, without a trailing separator (the root stays "/").
std::string FolderText(const fs::path& p) {
  // lexically_normal resolves "." and ".." without touching the disk: "/a/b/../c/" becomes
  // "/a/c/", and then "/a/c" after the loop.
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool IsFolder(const fs::path& p) {
  // With the error_code form, a missing or unreadable path counts as not a folder instead of
  // throwing.
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// Messages hold line breaks, so the stderr report is folded onto one line per answer.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? ' ' : c;
  return out;
}

void Report(const std::string& line) {
  std::fprintf(stderr, "FileDialog: %s\n", line.c_str());
  std::fflush(stderr);
}

// Everything the dialog shows and keeps between frames.
struct Dialog {
  std::string title;
  std::vector<filedlg::Filter> filters;
  // Index into filters, kept in range by the clamp in RunFileDialog.
  int filter = 0;
  DWORD flags = 0;
  bool save = false;
  std::string defExt;
  std::string folder;
  // The patterns in force; after a typed wildcard they can differ from the selected filter's.
  std::vector<std::string> patterns;
  std::vector<filedlg::Entry> entries;
  std::string name;
  std::string message;
  // Row in entries, or -1 for none; reset whenever entries is replaced.
  int selected = -1;
  // Set after every press so that the name box takes the keyboard on the next frame.
  bool focusName = true;
  bool opened = false;
  // done ends the frame loop; chosen is set only when a file was picked, so done without chosen
  // means a cancel.
  bool done = false;
  bool chosen = false;
  std::string result;

  // If the listing fails, the folder and entries stay as they were and a message is set. The
  // return value tells whether the browser moved.
  bool Enter(const std::string& to) {
    std::vector<filedlg::Entry> list;
    if (!filedlg::ListFolder(to, patterns, list)) {
      message = to + "\nフォルダを開けません。";
      return false;
    }
    folder = to;
    entries = std::move(list);
    selected = -1;
    return true;
  }

  // Keeps the folder. A failed listing leaves the old entries, but the selection is cleared either
  // way.
  void Relist() {
    std::vector<filedlg::Entry> list;
    if (filedlg::ListFolder(folder, patterns, list)) entries = std::move(list);
    selected = -1;
  }

  // defExt is passed only when saving, which is how PressOk tells a save from an open. Clearing
  // message first means a refusal replaces an older message and any other outcome removes it.
  void Press(const std::string& text) {
    const filedlg::Outcome o = filedlg::PressOk(folder, text, flags, save ? defExt : std::string());
    message.clear();
    switch (o.kind) {
      case filedlg::Outcome::Nothing: break;
      case filedlg::Outcome::Chosen:
        result = o.path;
        chosen = done = true;
        break;
      case filedlg::Outcome::EnterFolder:
        // The name box is emptied only when the folder was entered, so after a failure the typed
        // text is still there to correct.
        if (Enter(o.path)) name.clear();
        break;
      case filedlg::Outcome::SetPatterns: {
        // The new patterns are set before listing so that Enter filters with them; if the folder
        // cannot be listed, the old patterns are restored.
        const std::vector<std::string> old = patterns;
        patterns = o.patterns;
        if (!Enter(o.path)) patterns = old;
        break;
      }
      case filedlg::Outcome::Refused: message = o.message; break;
    }
    focusName = true;
  }

  // The start of a long text is cut so its end (the folder's own name) shows.
  static std::string FitFromEnd(const std::string& text, float width) {
    // Drops one character at a time from the front until "…" plus the rest fits, skipping UTF-8
    // continuation bytes (10xxxxxx) so a character is never split. If nothing fits, the result is
    // "…" alone.
    if (ImGui::CalcTextSize(text.c_str()).x <= width) return text;
    std::size_t start = 0;
    while (start < text.size()) {
      ++start;
      while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
      const std::string cut = "…" + text.substr(start);
      if (ImGui::CalcTextSize(cut.c_str()).x <= width) return cut;
    }
    return "…";
  }

  static std::string SizeText(long long bytes) {
    char buf[32];
    // Rounds up to whole KB: 0 bytes shows "0 KB", both 1 and 1024 show "1 KB", and 1025 shows "2
    // KB".
    std::snprintf(buf, sizeof buf, "%lld KB", (bytes + 1023) / 1024);
    return buf;
  }

  static std::string DateText(long long seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // When the time cannot be converted, the date column stays empty.
    if (!localtime_r(&t, &parts)) return {};
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M", &parts);
    return buf;
  }

  // One frame of the dialog; true once it is answered.
  bool Frame() {
    // The part after ### is the popup's ID, so the popup stays the same window when its shown
    // title changes with the language.
    const std::string id = DisplayText(title) + "###filedialog";
    CentreModalPopup(id.c_str(), opened);
    ImGui::SetNextWindowSize(ImVec2(780, 500), ImGuiCond_Always);
    // While the popup is not open, nothing is drawn and the current done is returned.
    if (!ImGui::BeginPopupModal(id.c_str(), nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings))
      return done;

    const ImGuiStyle& style = ImGui::GetStyle();
    float labelWidth = 0.0f;
    // The labels share one width, measured after DisplayText, so that the fields line up in any
    // language.
    for (const char* label : {"場所:", "ファイル名(N):", "ファイルの種類(T):"})
      labelWidth = std::max(labelWidth, ImGui::CalcTextSize(DisplayText(label).c_str()).x);
    labelWidth += style.WindowPadding.x + style.ItemSpacing.x;
    const float buttonWidth = 110.0f;

    // Where: the folder and a way up.
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(DisplayText("場所:").c_str());
    ImGui::SameLine(labelWidth);
    const float pathWidth = ImGui::GetContentRegionAvail().x - buttonWidth - style.ItemSpacing.x;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(FitFromEnd(folder, pathWidth).c_str());
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", folder.c_str());
    ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - buttonWidth);
    const fs::path parent = fs::path(folder).parent_path();
    // The parent of "/" is "/", so at the root this comparison makes the up button do nothing.
    if (ImGui::Button(DisplayText("上へ").c_str(), ImVec2(buttonWidth, 0)) && FolderText(parent) != folder) {
      message.clear();
      Enter(FolderText(parent));
    }

    // The folder's contents.
    const float rowsBelow = ImGui::GetFrameHeightWithSpacing() * 2 + ImGui::GetTextLineHeightWithSpacing() * 3;
    const ImVec2 listSize(0, ImGui::GetContentRegionAvail().y - rowsBelow);
    const ImGuiTableFlags tableFlags = ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_BordersOuter |
                                       ImGuiTableFlags_BordersV;
    std::string openFolder, openFile;
    if (ImGui::BeginTable("##entries", 3, tableFlags, listSize)) {
      ImGui::TableSetupScrollFreeze(0, 1);
      ImGui::TableSetupColumn(DisplayText("名前").c_str(), ImGuiTableColumnFlags_WidthStretch);
      ImGui::TableSetupColumn(DisplayText("サイズ").c_str(), ImGuiTableColumnFlags_WidthFixed, 90.0f);
      ImGui::TableSetupColumn(DisplayText("更新日時").c_str(), ImGuiTableColumnFlags_WidthFixed, 150.0f);
      ImGui::TableHeadersRow();
      // The clipper submits only the visible rows, so a large folder costs little per frame.
      ImGuiListClipper clipper;
      clipper.Begin(static_cast<int>(entries.size()));
      while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
          const filedlg::Entry& e = entries[static_cast<std::size_t>(i)];
          ImGui::TableNextRow();
          ImGui::TableNextColumn();
          // PushID(i) keeps the selectables distinct even when their labels are the same.
          ImGui::PushID(i);
          const std::string label = e.folder ? e.name + "/" : e.name;
          if (ImGui::Selectable(label.c_str(), selected == i,
                                ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick)) {
            selected = i;
            // Selecting a file copies its name into the name box; selecting a folder leaves the
            // box unchanged.
            if (!e.folder) name = e.name;
            // A double-click is only recorded here. It is acted on after the table is finished, so
            // entries is not replaced while the loop is still reading it.
            if (ImGui::IsMouseDoubleClicked(0)) (e.folder ? openFolder : openFile) = e.name;
          }
          ImGui::PopID();
          ImGui::TableNextColumn();
          if (!e.folder) ImGui::TextUnformatted(SizeText(e.size).c_str());
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(DateText(e.modified).c_str());
        }
      }
      ImGui::EndTable();
    }

    // The name box and the file types.
    const float fieldWidth = ImGui::GetWindowContentRegionMax().x - labelWidth - buttonWidth - style.ItemSpacing.x;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(DisplayText("ファイル名(N):").c_str());
    ImGui::SameLine(labelWidth);
    ImGui::SetNextItemWidth(fieldWidth);
    // Focus is requested once and then cleared, so the user can move focus away afterwards.
    if (focusName) {
      ImGui::SetKeyboardFocusHere();
      focusName = false;
    }
    bool ok = ImGui::InputText("##name", &name, ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
    ImGui::SameLine();
    // Enter in the name box and the open/save button lead to the same press.
    ok = ImGui::Button(DisplayText(save ? "保存(S)" : "開く(O)").c_str(), ImVec2(buttonWidth, 0)) || ok;

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(DisplayText("ファイルの種類(T):").c_str());
    ImGui::SameLine(labelWidth);
    ImGui::SetNextItemWidth(fieldWidth);
    const char* current = filters.empty() ? "" : filters[static_cast<std::size_t>(filter)].description.c_str();
    if (ImGui::BeginCombo("##types", current)) {
      for (std::size_t i = 0; i < filters.size(); ++i) {
        if (ImGui::Selectable(filters[i].description.c_str(), static_cast<int>(i) == filter)) {
          filter = static_cast<int>(i);
          // Choosing a type replaces any typed wildcard patterns and relists the same folder.
          patterns = filters[i].patterns;
          Relist();
        }
      }
      ImGui::EndCombo();
    }
    ImGui::SameLine();
    bool cancel = ImGui::Button(DisplayText("キャンセル").c_str(), ImVec2(buttonWidth, 0));
    // Repeat is off, so holding Escape counts as one press.
    cancel = cancel || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);

    if (!message.empty()) ImGui::TextColored(ImVec4(0.8f, 0.1f, 0.1f, 1.0f), "%s", DisplayText(message).c_str());

    // Within one frame, a cancel wins, then a double-clicked folder, then a double-clicked file,
    // then the name box or button.
    if (cancel) {
      done = true;
    } else if (!openFolder.empty()) {
      message.clear();
      Enter(FolderText(fs::path(folder) / openFolder));
    } else if (!openFile.empty()) {
      // A double-clicked file is pressed as if its name were typed, so it still goes through the
      // checks in PressOk.
      Press(openFile);
    } else if (ok) {
      Press(name);
    }
    if (done) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return done;
  }
};

// Saving over an existing file only when the user says so (the box's default is no).
bool MayReplace(const Dialog& d) {
  std::error_code ec;
  if (!d.save || !(d.flags & OFN_OVERWRITEPROMPT) || !fs::exists(d.result, ec)) return true;
  const std::string name = fs::path(d.result).filename().string();
  const std::string text = name + "は既に存在します。\n上書きしますか？";
  return MessageBox(nullptr, text.c_str(), d.title.c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// The queued answers in order, as typed into the name box; false on a cancel
// or when no answer is left.
bool AnswerFromQueue(Dialog& d) {
  // An answer that only enters a folder, changes the patterns, is refused, or is declined as a
  // replacement is reported, and the next answer is taken. A script can therefore move through
  // folders in steps before it names the file. Every answer is noted as input.
  for (;;) {
    if (g_answers.empty()) {
      NoteInput(InputEntry::FileCancel);
      Report("cancel (no answer queued)");
      return false;
    }
    const QueuedAnswer a = g_answers.front();
    g_answers.pop_front();
    NoteInput(a.cancel ? InputEntry::FileCancel : InputEntry::File, 0, 0, 0, a.path);
    if (a.cancel) {
      Report("cancel");
      return false;
    }
    d.Press(a.path);
    if (d.chosen && !MayReplace(d)) {
      Report(a.path + ": not replaced");
      // Puts the dialog back to unanswered so that the next queued answer is tried against it.
      d.chosen = d.done = false;
      continue;
    }
    if (d.chosen) {
      Report(d.result);
      return true;
    }
    Report(a.path + ": " + (d.message.empty() ? "now in " + d.folder : OneLine(DisplayText(d.message))));
  }
}

}  // namespace

namespace filedlg {

std::vector<Filter> ParseFilterList(const char* list) {
  std::vector<Filter> out;
  if (list == nullptr) return out;
  while (*list != '\0') {
    Filter f;
    f.description = list;
    list += f.description.size() + 1;
    const std::string patterns = list;
    if (*list != '\0') list += patterns.size() + 1;
    f.patterns = SplitPatterns(patterns);
    if (f.patterns.empty()) f.patterns.push_back("*.*");
    out.push_back(std::move(f));
  }
  return out;
}

bool MatchesPattern(const std::string& name, const std::string& pattern) {
  // Both forms match every name, including names without a dot.
  if (pattern == "*.*" || pattern == "*") return true;
  // Iterative match with one backtrack point for the last '*'.
  std::size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool MatchesAny(const std::string& name, const std::vector<std::string>& patterns) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) { return MatchesPattern(name, p); });
}

// Names starting with '.' are skipped. stat follows links, so a link to a folder lists as a
// folder. Folders are kept whatever the patterns are. Returns false only when the folder cannot be
// opened; an error partway through keeps the entries already read.
bool ListFolder(const std::string& folder, const std::vector<std::string>& patterns, std::vector<Entry>& entries) {
  std::error_code ec;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) return false;
  std::vector<Entry> list;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    Entry e;
    e.name = it->path().filename().string();
    if (e.name.empty() || e.name[0] == '.') continue;
    struct stat st {};
    if (::stat(it->path().c_str(), &st) != 0) continue;  // a broken link
    e.folder = S_ISDIR(st.st_mode);
    if (!e.folder && !MatchesAny(e.name, patterns)) continue;
    e.size = e.folder ? 0 : static_cast<long long>(st.st_size);
    e.modified = static_cast<long long>(st.st_mtime);
    list.push_back(std::move(e));
  }
  std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
    // Folders come before files, and within each group names sort ignoring ASCII case.
    if (a.folder != b.folder) return a.folder;
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
  });
  entries = std::move(list);
  return true;
}

// Blank or whitespace-only text gives Nothing. Otherwise the checks run in this order: a wildcard,
// an existing folder, a trailing separator or a missing parent, the save extension, and then the
// must-exist rule for opens.
Outcome PressOk(const std::string& folder, const std::string& typed, DWORD flags, const std::string& defExt) {
  Outcome o;
  std::string text = typed;
  if (text.find_first_not_of(" \t") == std::string::npos) return o;
  // A name wrapped in double quotes loses them, so "\"my file.txt\"" becomes my file.txt.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  // An absolute typed path replaces folder under operator/, so both "/tmp/x" and "sub/x" work.
  const fs::path path = (fs::path(folder) / text).lexically_normal();
  const std::string pathMissing = text + "\nパスが存在しません。\nパスが正しいかどうかを確認してください。";

  const std::string last = fs::path(text).filename().string();
  if (HasWildcard(last)) {
    const fs::path dir = path.parent_path();
    if (!IsFolder(dir)) {
      o.kind = Outcome::Refused;
      o.message = pathMissing;
      return o;
    }
    o.kind = Outcome::SetPatterns;
    o.path = FolderText(dir);
    o.patterns = SplitPatterns(last);
    return o;
  }
  if (IsFolder(path)) {
    o.kind = Outcome::EnterFolder;
    o.path = FolderText(path);
    return o;
  }
  // text is not empty here, because blank text has already returned.
  const bool endsWithSeparator = text.back() == '/';
  std::error_code ec;
  const bool exists = fs::exists(path, ec);
  // A trailing '/' that names no existing folder is always refused; a missing parent folder is
  // refused only under OFN_PATHMUSTEXIST.
  if (endsWithSeparator || ((flags & OFN_PATHMUSTEXIST) && !IsFolder(path.parent_path()))) {
    o.kind = Outcome::Refused;
    o.message = pathMissing;
    return o;
  }
  if (!defExt.empty()) {
    // Saving: the name gets its extension, and must not be a folder then.
    const std::string ext = "." + defExt;
    fs::path named = path;
    // The extension is added unless the name already ends with it, compared case-sensitively. With
    // defExt "txt", "a" becomes "a.txt", "a.txt" stays, and "a.TXT" becomes "a.TXT.txt".
    if (last.size() < ext.size() || last.compare(last.size() - ext.size(), ext.size(), ext) != 0)
      named += ext;
    if (IsFolder(named)) {
      o.kind = Outcome::Refused;
      o.message = named.filename().string() + "\nフォルダです。別の名前を入力してください。";
      return o;
    }
    o.kind = Outcome::Chosen;
    o.path = named.string();
    return o;
  }
  if ((flags & OFN_FILEMUSTEXIST) && !exists) {
    o.kind = Outcome::Refused;
    o.message = text + "\nファイルが見つかりません。\nファイル名を確認して再実行してください。";
    return o;
  }
  o.kind = Outcome::Chosen;
  o.path = path.string();
  return o;
}

}  // namespace filedlg

// Answers are taken in queued order by whichever dialogs run next.
void QueueFileDialogAnswer(const std::string& path) { g_answers.push_back({false, path}); }
void QueueFileDialogCancel() { g_answers.push_back({true, {}}); }
void ClearFileDialogAnswers() { g_answers.clear(); }

namespace {

bool RunFileDialog(OPENFILENAME* ofn, bool save) {
  if (ofn == nullptr) return false;
  Dialog d;
  d.save = save;
  d.defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
  d.title = ofn->lpstrTitle ? ofn->lpstrTitle : save ? "名前を付けて保存" : "開く";
  d.filters = filedlg::ParseFilterList(ofn->lpstrFilter);
  if (d.filters.empty()) d.filters.push_back({"All", {"*.*"}});
  const int count = static_cast<int>(d.filters.size());
  // nFilterIndex counts from 1 and is clamped: 0 picks the first filter, and 5 with two filters
  // picks the second.
  d.filter = std::clamp(static_cast<int>(ofn->nFilterIndex) - 1, 0, count - 1);
  d.patterns = d.filters[static_cast<std::size_t>(d.filter)].patterns;
  d.flags = ofn->Flags;
  d.name = ofn->file;
  const std::string start =
      ofn->lpstrInitialDir && *ofn->lpstrInitialDir ? AbsolutePath(ofn->lpstrInitialDir) : GetCurrentDirectory();
  // An empty start folder falls back to the root.
  d.folder = FolderText(start.empty() ? fs::path("/") : fs::path(start));

  bool chosen = false;
  // Quitting takes precedence over queued answers. Queued answers or headless mode skip the
  // browser, so headless mode with an empty queue cancels.
  if (QuitRequested()) {
    // The editor is ending: no file is chosen, whatever answers are queued.
    NoteInput(InputEntry::FileCancel);
    Report("cancel (the editor is ending)");
  } else if (!g_answers.empty() || CurrentOptions().headless) {
    chosen = AnswerFromQueue(d);
  } else {
    // The result is not checked; if the start folder cannot be listed, the browser opens with no
    // entries and shows the message.
    d.Enter(d.folder);
    // The replace question is asked with the browser closed; a no opens it again.
    for (;;) {
      // d.chosen is required as well, so a cancel, which sets only done, counts as no choice.
      chosen = RunModalWindow([&d] { return d.Frame(); }) && d.chosen;
      NoteInput(chosen ? InputEntry::File : InputEntry::FileCancel, 0, 0, 0, chosen ? d.result : std::string());
      if (!chosen || MayReplace(d)) break;
      // Resets the dialog to unanswered, with focus on the name box and a fresh listing, then runs
      // the browser again with the same folder and name.
      d.chosen = d.done = d.opened = false;
      d.focusName = true;
      d.Relist();
    }
  }
  if (!chosen) return false;
  ofn->file = d.result;
  // Unless OFN_NOCHANGEDIR is set, the current directory moves to the chosen file's folder.
  if (!(ofn->Flags & OFN_NOCHANGEDIR)) SetCurrentDirectory(FolderText(fs::path(d.result).parent_path()));
  return true;
}

}  // namespace

bool GetOpenFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, false); }
bool GetSaveFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, true); }

}  // namespace plat
