/*
 * Turns a menu text into its shown form, dropping each single "&" and keeping the offset of the
 * first marked letter.
 */
#include "platform/ui/menu_text.h"

namespace plat {

MenuLabel ParseMenuLabel(const char* text) {
  MenuLabel out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '&' && p[1] == '&') {
      out.text += '&';
      ++p;
    } else if (*p == '&' && p[1]) {
      if (out.mnemonic < 0) out.mnemonic = static_cast<int>(out.text.size());
    } else {
      out.text += *p;
    }
  }
  return out;
}

}  // namespace plat
