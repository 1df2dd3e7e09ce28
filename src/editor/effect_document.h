// The effect as a document: the file it was opened from or saved to, whether
// it changed since, and the File menu's commands on it (New, Save, Save as,
// h-file output, Exit), the opening of effect files (the Open command, the
// command line) and the status line that tells where the effect stands.
#pragma once

#include <string>

#include "platform/os/os.h"

// Remembers what the editor holds now as the start state New returns to.
// Called once, after the modules start and before any file is loaded.
void InitEffectDocument();

// Menu "新規": after the save question when the effect changed, the
// emitters, vectors, switches and scene go back to the start state (the
// texture table keeps what it has); the effect has no file then.
void NewEffect();
// Menu "上書き保存(&S)": to the effect's file, or as Save as when it has none.
// False when nothing was saved (cancelled, or the write failed and said so).
bool SaveEffect();
// Menu "名前を付けて保存": asks for a name (".glfx" added when missing, an
// existing file replaced only when the user agrees), then saves.
bool SaveEffectAs();
// Menu "hファイル出力": asks for a name (".h" added when missing) and writes
// the effect as a C header there.
void ExportEffectHeader();
// Menu "終了(&X)": after the save question when the effect changed, asks as
// the window's close box does (the window gets WM_CLOSE).
void ExitEditor(plat::HWND hWnd);
// The close box and Escape, with the answer to "終了しますか？" (bQuit: yes):
// when it is yes and the effect has unsaved changes, the save question
// follows (unless 終了 asked it just before). True when the editor may end:
// はい saved (Save as when untitled), いいえ; キャンセル or a failed save keep it.
bool MayQuitEditor(bool bQuit);

// The Open command, before its file browser: the save question when the
// effect changed. False when the user cancelled (or the save failed).
bool MayOpenEffect();
// Loads the effect file at `path` in place of the editor's, after the save
// question when the effect changed (unless bAskSave is false: it was asked).
// A bad file is refused with one box that names the field; nothing changes
// then. False when nothing was loaded. An opened effect (as New) starts a
// history of its own.
bool OpenEffect(const std::string& path, bool bAskSave = true);
// The command line's text (as the emitter file loader takes it): when it
// names a .glfx file, that effect is opened. False when it could not be.
bool LoadEffectFromCommandLine(const char* text);

// A remark the status line shows after the file's state for a few seconds
// (a Japanese text, shown in the user's language).
void SetEffectStatusNote(const char* note);
// Once a frame: whether the effect changed, and the status line.
void UpdateEffectDocument();
// The effect's file (absolute), empty while it has none.
const std::string& GetEffectPath();
// Whether the effect differs from its file (or, without one, from the start state).
bool IsEffectChanged();
