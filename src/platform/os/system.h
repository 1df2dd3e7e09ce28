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
// How a write of a whole file ended.
enum class WriteOutcome {
  Written,
  ReadOnly,  // the file is there and may not be written (see below): nothing was written
  Failed,    // `error` names the path and the reason; the file is as it was
};
// Makes `text` the whole content of the file at `path` and keeps what that
// file is:
// - a symbolic link is followed to its final target (relative targets read
//   against the link's folder), which gets the bytes; the link stays a link;
// - an existing file keeps its permission bits, and its owner and group as
//   far as the system lets this process give them; a new file gets 0666 less
//   the umask;
// - a file without its owner's write bit counts as read-only, even for root,
//   as does one this process may not write: ReadOnly, nothing written;
// - usually the bytes go to a temporary file beside the target (a short name,
//   so any name that fits the folder can be saved), reach the disk, and the
//   temporary file is renamed over the target;
// - a file with several names (hard links), or whose owner or group a new file
//   could not get, is written in place so it stays the same file: a copy of
//   the old bytes goes to the disk beside it first, the room for the new ones
//   is reserved, and when writing them fails the old bytes are put back (the
//   copy beside it is kept, and named in `error`, only if even that fails).
// Anything but a regular file at the target is refused.
WriteOutcome WriteFileKeeping(const std::string& path, const std::string& text, std::string& error);
// What WriteFileKeeping would say about `path` before writing anything: a
// read-only file, a folder or device, a folder that takes no new file. Written
// when a write may go ahead. Nothing is changed.
WriteOutcome CheckWriteFile(const std::string& path, std::string& error);
// WriteFileKeeping for writers that only need to know whether it worked: a
// read-only file is a failure with its own reason.
bool WriteFileReplacing(const std::string& path, const std::string& text, std::string& error);

// The pieces of WriteFileKeeping, for a writer that makes its new files itself
// and puts several in place together (an export moves them all or none):
// The file a write of `path` lands in: symbolic links followed to their final
// target (relative targets read against the link's folder); a path that does
// not exist, or a link to nothing, is a new file there. False with `error`
// naming the path and the reason.
bool FinalTarget(const std::string& path, std::string& target, std::string& error);
// How a new file can take the place of a final target.
enum class Adoption {
  Renamed,  // it has what the target is and may be renamed over it
  InPlace,  // only writing the target in place keeps what it is (WriteFileInPlace)
  Failed,   // `error` names the file and the reason
};
// Gives `made`, a file of this process's in the folder of the final target
// `target`, what that file is: its permission bits, its owner and group; with
// no file at `target`, 0666 less the umask. InPlace when the target has
// several names or this process cannot give its owner or group.
Adoption AdoptFile(const std::string& made, const std::string& target, std::string& error);
// Writes `text` over the existing file at `path` (links followed) in place,
// as WriteFileKeeping does for a file that must stay the same file.
WriteOutcome WriteFileInPlace(const std::string& path, const std::string& text, std::string& error);
// The permission bits of a new folder: 0777 less the umask.
unsigned NewFolderMode();

// The folder of this program's settings: $XDG_CONFIG_HOME/glimmerloom, else
// $HOME/.config/glimmerloom; empty when neither variable gives an absolute path.
std::string UserSettingsFolder();
// The folder of this program's state (its log): $XDG_STATE_HOME/glimmerloom,
// else $HOME/.local/state/glimmerloom; empty when neither variable gives an
// absolute path. Nothing is made.
std::string UserStateFolder();

// The folder the running program's executable is in, absolute (empty if it
// cannot be told). Tests put a folder of their own in its place (empty: the real one).
std::string ProgramFolder();
void SetProgramFolderForTesting(const std::string& folder);

// The run-time assets (TEXTURE/, MODEL/) are named "data/..." from the working
// folder. Where they are read from: the working folder's data/ when there is
// one (a run from the source tree, exactly as ever); else the installed folder
// found from the executable (<bin>/../share/glimmerloom/data, so a moved or
// temporary install prefix works too). When neither is there, "data" as it
// stands.
std::string DataFolder();
// A path as the modules name it (separators already '/'): one starting with
// "data/" is moved into DataFolder(); any other path comes back unchanged.
std::string DataFilePath(const std::string& path);
// Where a file the editor writes under "data/" (its log) goes: where
// DataFilePath puts it when that is the working folder's data/ and it may be
// written; under UserStateFolder() (made if missing) when the assets come from
// an installation, which is never written, or the working folder's data/ is
// read-only. Unchanged when no data folder is found at all or the state folder
// cannot be made, so opening it fails as it always did.
std::string DataOutputPath(const std::string& path);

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
