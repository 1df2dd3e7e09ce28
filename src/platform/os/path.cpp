/*
 * Splits a path into drive, directory, file name and extension through one routine; the two entry
 * points differ only in which separators count and whether a drive is taken.
 */
#include "platform/os/path.h"

#include <cctype>

namespace plat {

namespace {

SplitPathResult Split(std::string_view path, std::string_view separators, bool drive) {
  SplitPathResult r;
  if (drive && path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    r.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  const std::size_t slash = path.find_last_of(separators);
  if (slash != std::string_view::npos) {
    r.dir = std::string(path.substr(0, slash + 1));
    path.remove_prefix(slash + 1);
  }
  // The dot is looked for only after the directory is cut off, so "a.b/c" gives fname "c" and no
  // ext, and ".bashrc" gives an empty fname.
  const std::size_t dot = path.find_last_of('.');
  if (dot != std::string_view::npos) {
    r.ext = std::string(path.substr(dot));
    path = path.substr(0, dot);
  }
  r.fname = std::string(path);
  return r;
}

}  // namespace

SplitPathResult SplitPath(std::string_view path) { return Split(path, "\\/", true); }
SplitPathResult SplitSystemPath(std::string_view path) { return Split(path, "/", false); }

}  // namespace plat
