// Path splitting as the editor's file names expect it: a leading drive
// ("C:"), the directory up to the last separator (both '\' and '/' count),
// the file name, and the extension from its last dot. A colon anywhere but
// after a leading drive letter is part of the name.
#pragma once

#include <string>
#include <string_view>

namespace plat {

struct SplitPathResult {
  std::string drive, dir, fname, ext;
};

SplitPathResult SplitPath(std::string_view path);
// The same for a path the file system gave (the file browser's choice): only
// '/' separates, a backslash is an ordinary character of a name, and there
// are no drives.
SplitPathResult SplitSystemPath(std::string_view path);

}  // namespace plat
