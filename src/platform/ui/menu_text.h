// Menu texts as the desktop shows them: "&" marks the mnemonic letter and is
// not shown, "&&" shows one "&".
#pragma once

#include <string>

namespace plat {

struct MenuLabel {
  std::string text;   // as shown
  int mnemonic = -1;  // byte offset of the underlined letter in `text`, -1 for none
};

MenuLabel ParseMenuLabel(const char* text);

}  // namespace plat
