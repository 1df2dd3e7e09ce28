// Files, the current directory and the local clock, as the editor's file
// commands use them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace plat {

// The process's current directory (absolute), empty if it cannot be told.
std::string GetCurrentDirectory();
// False when the directory cannot be entered; the current one is kept.
bool SetCurrentDirectory(const std::string& path);
// `path` made absolute against the current directory; absolute paths and the
// empty path come back unchanged.
std::string AbsolutePath(const std::string& path);

// Opens an existing regular file for reading in binary mode ("rb"). Null for
// a missing or unreadable file, and for folders, pipes and devices, which a
// read would not end on or could wait on forever.
std::FILE* OpenFileForReading(const char* path);

// The whole of a regular file of at most `maxBytes`. False, with `error`
// naming the path and the reason, for a missing, unreadable or larger file
// and for anything but a regular file (a FIFO is refused without waiting).
bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error);
// Writes `text` to a temporary file beside `path` (the usual permissions),
// flushes it to the disk, then renames it over `path`: a failed write leaves
// the previous file as it was. False with `error` naming the path and reason.
bool WriteFileReplacing(const std::string& path, const std::string& text, std::string& error);

// The folder of this program's settings: $XDG_CONFIG_HOME/glimmerloom, else
// $HOME/.config/glimmerloom; empty when neither variable gives an absolute path.
std::string UserSettingsFolder();

// The local calendar date and time of day, from one reading of the clock.
struct LocalTime {
  int year = 0;    // four digits
  int month = 0;   // 1 to 12
  int day = 0;     // 1 to 31
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  int second = 0;  // 0 to 60
};
LocalTime GetLocalTime();
// Tests fix the clock with a time; null lets it run again.
void SetLocalTimeForTesting(const LocalTime* fixed);

}  // namespace plat
