// The Open and Save as dialogs: an in-app modal file browser over the main
// window, with a folder list, a file name box, a list of file types, OK and
// Cancel. In its save mode the name need not exist, the default extension is
// added when the name lacks it, and an existing file is replaced only after
// the user agrees to it in a message box.
//
// Headless, or whenever answers are queued (the scripts' `file` verb), the
// dialog is not drawn: it takes the next queued answer, checks it as the
// name box would, and is cancelled when no answer is left.
#pragma once

#include <string>
#include <vector>

#include "platform/math/d3d_types.h"
#include "platform/os/os.h"

namespace plat {

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

struct OPENFILENAME {
  HWND hwndOwner = nullptr;
  // Pairs of a description and its patterns ("*.bin" or "*.jpg;*.png"),
  // each text ending with a zero, the list with a second zero.
  const char* lpstrFilter = nullptr;
  DWORD nFilterIndex = 1;  // 1 = the first pair
  // In: the text of the name box. Out: the chosen file's full path, as long as it is.
  std::string file;
  const char* lpstrInitialDir = nullptr;  // null: the current directory
  const char* lpstrTitle = nullptr;       // null: "開く", or "名前を付けて保存" when saving
  DWORD Flags = 0;
  // Saving: the extension (without its dot) a chosen name is given when it
  // does not already end with it; null or empty for none.
  const char* lpstrDefExt = nullptr;
};

// Runs the dialog. True with ofn.file set when a file was chosen; then,
// unless OFN_NOCHANGEDIR is given, the current directory is the file's
// folder. False when the user cancelled, and at once (whatever answers are
// queued) once the program is asked to quit.
bool GetOpenFileName(OPENFILENAME* ofn);
// The same browser in its save mode. With OFN_OVERWRITEPROMPT an existing
// file is chosen only when the user answers yes to replacing it; otherwise
// the browser stays open (or takes the next queued answer).
bool GetSaveFileName(OPENFILENAME* ofn);

// Answers for the next dialogs, in order: a path as typed into the name box
// (relative to the dialog's folder), or a cancel.
void QueueFileDialogAnswer(const std::string& path);
void QueueFileDialogCancel();
void ClearFileDialogAnswers();

// The dialog's logic, apart from its drawing.
namespace filedlg {

struct Filter {
  std::string description;
  std::vector<std::string> patterns;  // "*.bin", "*.*", ...
};
// Reads a zero-separated filter list; a missing pattern gives "*.*".
std::vector<Filter> ParseFilterList(const char* list);

// Wildcard match of a file name: '*' any run, '?' one character, letters
// compared without regard to case; "*.*" matches every name, dotless ones too.
bool MatchesPattern(const std::string& name, const std::string& pattern);
bool MatchesAny(const std::string& name, const std::vector<std::string>& patterns);

struct Entry {
  std::string name;
  bool folder = false;
  long long size = 0;       // bytes, files only
  long long modified = 0;   // seconds since 1970
};
// The folders and the files matching `patterns` in `folder`, folders first,
// each sorted by name; hidden entries (".name") are left out. False when the
// folder cannot be read.
bool ListFolder(const std::string& folder, const std::vector<std::string>& patterns, std::vector<Entry>& entries);

// What pressing OK with `text` in the name box does, seen from `folder`.
struct Outcome {
  enum Kind { Nothing, Chosen, EnterFolder, SetPatterns, Refused } kind = Nothing;
  std::string path;                   // Chosen: the full file path; EnterFolder/SetPatterns: the folder
  std::vector<std::string> patterns;  // SetPatterns
  std::string message;                // Refused: why, to show in the dialog
};
// Saving, `defExt` (without its dot) is added to a chosen name that does not
// end with it, and a chosen name that is a folder is refused.
Outcome PressOk(const std::string& folder, const std::string& text, DWORD flags, const std::string& defExt = {});

}  // namespace filedlg
}  // namespace plat
