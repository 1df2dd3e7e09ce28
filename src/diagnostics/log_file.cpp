/*
 * Writes a text log to one file, whose absolute path is fixed at open, and counts the bytes
 * written so far. Printf formats into a fixed buffer and passes the text to Write. Between
 * BeginRecord and EndRecord, Write gathers text in memory, and EndRecord writes it as one piece.
 * When a piece would pass the bound, Write empties the file by reopening the same path before
 * writing. Show closes the file, hands it to the desktop viewer and reopens it for appending.
 */
#include "diagnostics/log_file.h"

#include <cstdarg>

#include "platform/draw/gfxutil.h"
#include "platform/os/open_document.h"
#include "platform/os/os.h"
#include "platform/os/system.h"

namespace {

constexpr const char* LOG_FILE_DEFAULT = "data\\log.txt";

void ShowOpenError() {
  plat::MessageBox(nullptr, "TXT LOAD ERROR !!", "Glimmerloom ver1.01", plat::MB_ICONINFORMATION);
}

}  // namespace

HRESULT CLogFile::Open(const char* path) {
  Close();  // a log opened again lets go of the file it had
  // A null path keeps the earlier name; if no name was ever given, nothing is opened and E_FAIL
  // follows.
  if (path != nullptr) m_pFileName = path;
  m_openPath = m_pFileName ? plat::AbsolutePath(OutputPathFromName(m_pFileName)) : std::string();
  m_pFile = m_pFileName ? std::fopen(m_openPath.c_str(), "w+") : nullptr;
  m_nSize = 0;
  if (m_pFile == nullptr) {
    ShowOpenError();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CLogFile::Open() {
  Close();
  m_openPath = plat::AbsolutePath(OutputPathFromName(LOG_FILE_DEFAULT));
  m_pFile = std::fopen(m_openPath.c_str(), "w+");
  m_nSize = 0;
  if (m_pFile == nullptr) {
    ShowOpenError();
    return E_FAIL;
  }
  return S_OK;
}

void CLogFile::Close() {
  if (m_pFile != nullptr) {
    std::fclose(m_pFile);
    m_pFile = nullptr;
  }
  m_bRecord = false;
  m_record.clear();
}

void CLogFile::Printf(const char* format, ...) {
  char buf[LOG_TEXT_MAX + 1];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  // An empty text writes nothing, and so does a formatting error.
  if (n <= 0) return;
  // A longer text was cut to what the buffer holds.
  Write(buf, n < static_cast<int>(sizeof buf) ? static_cast<std::size_t>(n) : sizeof buf - 1);
}

void CLogFile::BeginRecord() {
  m_bRecord = true;
  m_record.clear();
}

void CLogFile::EndRecord() {
  if (!m_bRecord) return;
  m_bRecord = false;
  Write(m_record.data(), m_record.size());
  m_record.clear();
}

void CLogFile::Write(const char* text, std::size_t length) {
  if (m_pFile == nullptr) return;
  if (m_bRecord) {
    m_record.append(text, length);
    return;
  }
  const auto bytes = static_cast<long long>(length);
  // An empty file takes a record of any size, so one record larger than the bound is written whole
  // instead of restarting again and again. With a bound of 100 and 90 bytes written, a 20-byte
  // record restarts the file and leaves 20 bytes in it.
  if (m_nSize > 0 && m_nSize + bytes > m_nLimit && !Restart()) return;
  // The count grows only when the whole text was written.
  if (std::fwrite(text, 1, length, m_pFile) == length) m_nSize += bytes;
}

bool CLogFile::Restart() {
  // If reopening fails, the file stays null, so later writes do nothing.
  std::fclose(m_pFile);
  m_pFile = std::fopen(m_openPath.c_str(), "w+");
  m_nSize = 0;
  if (m_pFile == nullptr) {
    ShowOpenError();
    return false;
  }
  return true;
}

void CLogFile::Show() {
  bool wasOpen = false;
  if (m_pFile != nullptr) {
    Close();
    wasOpen = true;
  }
  if (m_pFileName != nullptr && m_openPath.empty()) m_openPath = plat::AbsolutePath(OutputPathFromName(m_pFileName));
  if (m_pFileName != nullptr) plat::OpenDocument(m_openPath);
  if (wasOpen && m_pFileName != nullptr) {
    m_pFile = std::fopen(m_openPath.c_str(), "a+");
    if (m_pFile == nullptr) {
      ShowOpenError();
      return;
    }
    std::fseek(m_pFile, 0, SEEK_END);
    // The size is read back from the file's end, so the bound also counts the bytes already there.
    m_nSize = std::ftell(m_pFile);
  }
}
