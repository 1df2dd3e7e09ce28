// A text log: opened (and emptied) once, written with formatted texts,
// closed at the end.
//
// The file is kept under a size bound: a record that would take it past
// the bound starts the file over from empty first, as a fresh open does, so
// it always holds whole records, the newest included. Texts written between
// BeginRecord and EndRecord form one record; any other text is a record of
// its own.
#pragma once

#include <cstdio>
#include <string>

#include "platform/math/d3d_types.h"

// The log's size bound, in bytes.
constexpr long long LOG_FILE_LIMIT = 64LL * 1024 * 1024;
// Longest text one Printf writes; longer texts are cut.
constexpr int LOG_TEXT_MAX = 255;

class CLogFile {
 public:
  CLogFile() = default;
  ~CLogFile() {}  // does not close the file

  // Opens `path` (a backslash path is mapped for this platform; one under
  // "data\" goes to the user's state folder when the data folder in use is
  // an installation or read-only, see OutputPathFromName) for reading and
  // writing, emptied. A null path reuses the one given before. On failure
  // the "TXT LOAD ERROR !!" box and E_FAIL.
  HRESULT Open(const char* path);
  // Opens the default log "data\log.txt" without recording its path.
  HRESULT Open();
  void Close();
  // Formats a text (printf rules, at most LOG_TEXT_MAX characters) and
  // appends it; nothing when the log is not open.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Closes the log, opens it for viewing in the desktop's text viewer and
  // reopens it for appending.
  void Show();

  void BeginRecord();
  void EndRecord();

  bool IsOpen() const { return m_pFile != nullptr; }
  long long Size() const { return m_nSize; }
  void SetLimit(long long bytes) { m_nLimit = bytes; }

 private:
  void Write(const char* text, std::size_t length);
  bool Restart();

  FILE* m_pFile = nullptr;
  const char* m_pFileName = nullptr;  // not a copy: the caller's string must outlive the log
  std::string m_openPath;             // what is open now, absolute: the current directory may move meanwhile
  long long m_nSize = 0;              // bytes in the file
  long long m_nLimit = LOG_FILE_LIMIT;
  bool m_bRecord = false;
  std::string m_record;               // the record being gathered
};
