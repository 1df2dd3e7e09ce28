// Emitter files: the 120-byte .bin record, and the four ways it moves between
// memory and disk (Open and Quick save from the menu, the command line, a
// dropped file). A dropped image becomes a particle texture instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

constexpr std::size_t EMITTER_RECORD_SIZE = 84;   // the EMITTER record
constexpr std::size_t EMITTER_FILE_SIZE = 120;    // record, ambient, gravity, rotation

// What one file holds, in file order after the record.
struct EmitterFileData {
  EMITTER emitter{};
  D3DXVECTOR3 ambient{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 gravity{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 rotation{0.0f, 0.0f, 0.0f};
};

// The 120 bytes of a file: little-endian, IEEE-754 singles, whatever the host.
void EncodeEmitterFile(const EmitterFileData& data, std::uint8_t (&bytes)[EMITTER_FILE_SIZE]);
// Lays `size` bytes over `data` from its start, as reading them into it would:
// a short file replaces only the bytes it has, bytes past 120 are ignored.
void DecodeEmitterFile(const std::uint8_t* bytes, std::size_t size, EmitterFileData& data);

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
