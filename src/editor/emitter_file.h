// Emitter files: the 120-byte .bin record, and the four ways it moves between
// memory and disk (Open and Quick save from the menu, the command line, a
// dropped file). A dropped image becomes a particle texture instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "glfx/emitter_format.h"
#include "particle/emitter.h"
#include "platform/os/os.h"
#include "platform/os/system.h"

// Menu "開く": asks for a file and loads the record and the three vectors; a
// chosen effect file (.glfx) loads the whole effect instead.
void OpenEmitterFile(plat::HWND hWnd);
// Menu "とりあえず保存(&Q)": writes the edited emitter and the vectors under a time-stamped name.
void QuickSaveEmitter();
// The emitter file named on the command line (the text without the program
// path, possibly in double quotes). Loads the record only. False when a
// .bin file was named and could not be loaded.
bool LoadEmitterFromCommandLine(const char* text);
// WM_DROPFILES: the first dropped file only.
void OnDropFiles(plat::HDROP hDrop);

// The file format and its reading and writing, apart from the commands.

using glfx::EMITTER_FILE_SIZE;
using glfx::EMITTER_RECORD_SIZE;
using glfx::EmitterFileData;
// The 120 bytes of a file and their reading live with the particle runtime,
// which plays emitter files too.
using glfx::DecodeEmitterFile;
using glfx::EncodeEmitterFile;

// Reads at most `maxBytes` (84 for the record only, 120 for everything) from
// the file over `data`. False, with `data` untouched, when the file cannot be
// opened (missing, unreadable, a folder). Returns the count read in `*pRead`.
bool ReadEmitterFile(const char* path, std::size_t maxBytes, EmitterFileData& data, std::size_t* pRead = nullptr);
// Writes all 120 bytes as the whole of `path` through plat::WriteFileKeeping:
// a file there keeps its permissions and links, a read-only one is refused,
// and a failed write leaves what was there. False with the reason.
bool WriteEmitterFile(const char* path, const EmitterFileData& data, std::string& error);

// "emitterYYYYMMDDhhmmss.bin".
std::string QuickSaveFileName(const plat::LocalTime& time);
