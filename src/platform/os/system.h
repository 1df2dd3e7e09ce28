// Files, the current directory and the local clock, as the editor's file
// commands use them.
#pragma once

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
