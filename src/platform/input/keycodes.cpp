/*
 * Converts key names, numeric codes and SDL scancodes into one DIK code space, the one the raw
 * keyboard table indexes. Names go through a single table, kNames, searched linearly in both
 * directions, so its order decides which name a code prints as. Numbers are tried before names.
 * SDL scancodes map by offset for runs that are in order, and case by case for the rest.
 */
#include "platform/input/keycodes.h"

#include <SDL2/SDL_scancode.h>

#include <charconv>
#include <cstddef>

namespace plat {
namespace {

// One name and the code it stands for; several entries may share a code.
struct NamedKey {
  const char* name;
  int code;
};

// The first entry for a code is its canonical name; later ones are aliases.
constexpr NamedKey kNames[] = {
    {"ESCAPE", DIK_ESCAPE},
    {"1", DIK_1}, {"2", DIK_2}, {"3", DIK_3}, {"4", DIK_4}, {"5", DIK_5},
    {"6", DIK_6}, {"7", DIK_7}, {"8", DIK_8}, {"9", DIK_9}, {"0", DIK_0},
    {"MINUS", DIK_MINUS},
    {"EQUALS", DIK_EQUALS},
    {"BACK", DIK_BACK},
    {"TAB", DIK_TAB},
    {"Q", DIK_Q}, {"W", DIK_W}, {"E", DIK_E}, {"R", DIK_R}, {"T", DIK_T},
    {"Y", DIK_Y}, {"U", DIK_U}, {"I", DIK_I}, {"O", DIK_O}, {"P", DIK_P},
    {"LBRACKET", DIK_LBRACKET},
    {"RBRACKET", DIK_RBRACKET},
    {"RETURN", DIK_RETURN},
    {"LCONTROL", DIK_LCONTROL},
    {"A", DIK_A}, {"S", DIK_S}, {"D", DIK_D}, {"F", DIK_F}, {"G", DIK_G},
    {"H", DIK_H}, {"J", DIK_J}, {"K", DIK_K}, {"L", DIK_L},
    {"SEMICOLON", DIK_SEMICOLON},
    {"APOSTROPHE", DIK_APOSTROPHE},
    {"GRAVE", DIK_GRAVE},
    {"LSHIFT", DIK_LSHIFT},
    {"BACKSLASH", DIK_BACKSLASH},
    {"Z", DIK_Z}, {"X", DIK_X}, {"C", DIK_C}, {"V", DIK_V}, {"B", DIK_B},
    {"N", DIK_N}, {"M", DIK_M},
    {"COMMA", DIK_COMMA},
    {"PERIOD", DIK_PERIOD},
    {"SLASH", DIK_SLASH},
    {"RSHIFT", DIK_RSHIFT},
    {"MULTIPLY", DIK_MULTIPLY},
    {"LMENU", DIK_LMENU},
    {"SPACE", DIK_SPACE},
    {"CAPITAL", DIK_CAPITAL},
    {"F1", DIK_F1}, {"F2", DIK_F2}, {"F3", DIK_F3}, {"F4", DIK_F4},
    {"F5", DIK_F5}, {"F6", DIK_F6}, {"F7", DIK_F7}, {"F8", DIK_F8},
    {"F9", DIK_F9}, {"F10", DIK_F10},
    {"NUMLOCK", DIK_NUMLOCK},
    {"SCROLL", DIK_SCROLL},
    {"NUMPAD7", DIK_NUMPAD7}, {"NUMPAD8", DIK_NUMPAD8}, {"NUMPAD9", DIK_NUMPAD9},
    {"SUBTRACT", DIK_SUBTRACT},
    {"NUMPAD4", DIK_NUMPAD4}, {"NUMPAD5", DIK_NUMPAD5}, {"NUMPAD6", DIK_NUMPAD6},
    {"ADD", DIK_ADD},
    {"NUMPAD1", DIK_NUMPAD1}, {"NUMPAD2", DIK_NUMPAD2}, {"NUMPAD3", DIK_NUMPAD3},
    {"NUMPAD0", DIK_NUMPAD0},
    {"DECIMAL", DIK_DECIMAL},
    {"OEM_102", DIK_OEM_102},
    {"F11", DIK_F11}, {"F12", DIK_F12},
    {"F13", DIK_F13}, {"F14", DIK_F14}, {"F15", DIK_F15},
    {"KANA", DIK_KANA},
    {"ABNT_C1", DIK_ABNT_C1},
    {"CONVERT", DIK_CONVERT},
    {"NOCONVERT", DIK_NOCONVERT},
    {"YEN", DIK_YEN},
    {"ABNT_C2", DIK_ABNT_C2},
    {"NUMPADEQUALS", DIK_NUMPADEQUALS},
    {"PREVTRACK", DIK_PREVTRACK},
    {"NEXTTRACK", DIK_NEXTTRACK},
    {"NUMPADENTER", DIK_NUMPADENTER},
    {"RCONTROL", DIK_RCONTROL},
    {"MUTE", DIK_MUTE},
    {"CALCULATOR", DIK_CALCULATOR},
    {"PLAYPAUSE", DIK_PLAYPAUSE},
    {"MEDIASTOP", DIK_MEDIASTOP},
    {"VOLUMEDOWN", DIK_VOLUMEDOWN},
    {"VOLUMEUP", DIK_VOLUMEUP},
    {"WEBHOME", DIK_WEBHOME},
    {"NUMPADCOMMA", DIK_NUMPADCOMMA},
    {"DIVIDE", DIK_DIVIDE},
    {"SYSRQ", DIK_SYSRQ},
    {"RMENU", DIK_RMENU},
    {"PAUSE", DIK_PAUSE},
    {"HOME", DIK_HOME},
    {"UP", DIK_UP},
    {"PRIOR", DIK_PRIOR},
    {"LEFT", DIK_LEFT},
    {"RIGHT", DIK_RIGHT},
    {"END", DIK_END},
    {"DOWN", DIK_DOWN},
    {"NEXT", DIK_NEXT},
    {"INSERT", DIK_INSERT},
    {"DELETE", DIK_DELETE},
    {"LWIN", DIK_LWIN},
    {"RWIN", DIK_RWIN},
    {"APPS", DIK_APPS},
    {"POWER", DIK_POWER},
    {"SLEEP", DIK_SLEEP},
    // Aliases.
    {"BACKSPACE", DIK_BACK},
    {"NUMPADSTAR", DIK_MULTIPLY},
    {"LALT", DIK_LMENU},
    {"RALT", DIK_RMENU},
    {"CAPSLOCK", DIK_CAPITAL},
    {"NUMPADMINUS", DIK_SUBTRACT},
    {"NUMPADPLUS", DIK_ADD},
    {"NUMPADPERIOD", DIK_DECIMAL},
    {"NUMPADSLASH", DIK_DIVIDE},
    {"UPARROW", DIK_UP},
    {"DOWNARROW", DIK_DOWN},
    {"LEFTARROW", DIK_LEFT},
    {"RIGHTARROW", DIK_RIGHT},
    {"PGUP", DIK_PRIOR},
    {"PGDN", DIK_NEXT},
    {"PAGEUP", DIK_PRIOR},
    {"PAGEDOWN", DIK_NEXT},
    {"ENTER", DIK_RETURN},
    {"ESC", DIK_ESCAPE},
    {"LCTRL", DIK_LCONTROL},
    {"RCTRL", DIK_RCONTROL},
    {"SCROLLLOCK", DIK_SCROLL},
    {"PRINTSCREEN", DIK_SYSRQ},
};

// Folds only ASCII a to z; every other byte, digits and underscores included, compares as it is.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Case-blind comparison of whole strings: the sizes must match first, so a prefix never counts as
// equal, e.g. "ESC" against "ESCAPE".
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// A numeric key code: decimal with two or more digits, or 0x hex.
// Returns -1 when the text is not such a number or the value is past 255.
int ParseCodeNumber(std::string_view s) {
  // A single character is never a number here, so "1" to "9" and "0" fall through to the name
  // table and mean the digit keys rather than codes 0 to 9; "01" or "10" are read as codes.
  int base = 10;
  // The hex form needs at least one digit after the prefix: a bare "0x" skips this branch, and the
  // decimal parse stops at the x, so the result is -1.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  } else if (s.size() < 2) {
    return -1;
  }
  unsigned value = 0;
  const char* end = s.data() + s.size();
  // from_chars into an unsigned value rejects a sign, so "-1" fails, and a value too big for
  // unsigned sets ec instead of wrapping.
  auto [ptr, ec] = std::from_chars(s.data(), end, value, base);
  // The whole text must be consumed: "0x1G" parses 1 and stops at G, so ptr falls short of end and
  // the text is not a code.
  if (ec != std::errc() || ptr != end) return -1;
  // Values at or above kKeyCodeCount are refused, not clamped; "0x1F" yields 31 and passes only if
  // kKeyCodeCount is larger.
  return value < static_cast<unsigned>(kKeyCodeCount) ? static_cast<int>(value) : -1;
}

}  // namespace

// Empty text is not a key. Numbers win over names, and the DIK_ prefix is stripped only
// afterwards, so "DIK_0x10" is searched as the name "0x10" and fails, while "dik_esc" becomes
// "esc" and matches the ESC alias.
int KeyCodeFromName(std::string_view name) {
  if (name.empty()) return -1;
  if (int code = ParseCodeNumber(name); code >= 0) return code;
  // The size check leaves a text of exactly "DIK_" intact, so it is looked up whole and gives -1
  // instead of an empty name.
  if (name.size() > 4 && EqualsIgnoreCase(name.substr(0, 4), "DIK_")) name.remove_prefix(4);
  // Aliases resolve to the same code as their canonical entry, so "PGDN", "PAGEDOWN" and "NEXT"
  // all give DIK_NEXT.
  for (const NamedKey& key : kNames) {
    if (EqualsIgnoreCase(name, key.name)) return key.code;
  }
  return -1;
}

// The first entry with the code wins, and every alias sits after the canonical entries, so
// DIK_NEXT prints as "NEXT", never "PGDN". A code with no entry gives nullptr.
const char* KeyCodeName(int code) {
  for (const NamedKey& key : kNames) {
    if (key.code == code) return key.name;
  }
  return nullptr;
}

// Maps an SDL scancode, a physical key position, to a DIK code. Several scancodes share a code
// (both mute keys, SYSREQ and PRINTSCREEN, backslash and non-US hash), so the mapping cannot be
// inverted.
int KeyCodeFromSdlScancode(int sdlScancode) {
  if (sdlScancode >= SDL_SCANCODE_A && sdlScancode <= SDL_SCANCODE_Z) {
    // SDL's letter scancodes run A to Z in order, so the offset indexes this alphabetical table;
    // for SDL_SCANCODE_C the offset is 2, which gives DIK_C.
    static constexpr int kLetters[26] = {
        DIK_A, DIK_B, DIK_C, DIK_D, DIK_E, DIK_F, DIK_G, DIK_H, DIK_I,
        DIK_J, DIK_K, DIK_L, DIK_M, DIK_N, DIK_O, DIK_P, DIK_Q, DIK_R,
        DIK_S, DIK_T, DIK_U, DIK_V, DIK_W, DIK_X, DIK_Y, DIK_Z};
    return kLetters[sdlScancode - SDL_SCANCODE_A];
  }
  // SDL orders the digit row 1..9, 0 just as set 1 does.
  if (sdlScancode >= SDL_SCANCODE_1 && sdlScancode <= SDL_SCANCODE_0) {
    // SDL_SCANCODE_0 comes right after SDL_SCANCODE_9, so the 0 key gets DIK_1 + 9; this relies on
    // the DIK digit codes being consecutive too.
    return DIK_1 + (sdlScancode - SDL_SCANCODE_1);
  }
  if (sdlScancode >= SDL_SCANCODE_F1 && sdlScancode <= SDL_SCANCODE_F10) {
    // The same offset rule covers only F1 to F10 and relies on those DIK codes being consecutive;
    // F11 to F15 are matched one at a time in the switch below.
    return DIK_F1 + (sdlScancode - SDL_SCANCODE_F1);
  }
  switch (sdlScancode) {
    case SDL_SCANCODE_RETURN: return DIK_RETURN;
    case SDL_SCANCODE_ESCAPE: return DIK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return DIK_BACK;
    case SDL_SCANCODE_TAB: return DIK_TAB;
    case SDL_SCANCODE_SPACE: return DIK_SPACE;
    case SDL_SCANCODE_MINUS: return DIK_MINUS;
    case SDL_SCANCODE_EQUALS: return DIK_EQUALS;
    case SDL_SCANCODE_LEFTBRACKET: return DIK_LBRACKET;
    case SDL_SCANCODE_RIGHTBRACKET: return DIK_RBRACKET;
    case SDL_SCANCODE_BACKSLASH: return DIK_BACKSLASH;
    case SDL_SCANCODE_NONUSHASH: return DIK_BACKSLASH;  // same physical position
    case SDL_SCANCODE_SEMICOLON: return DIK_SEMICOLON;
    case SDL_SCANCODE_APOSTROPHE: return DIK_APOSTROPHE;
    case SDL_SCANCODE_GRAVE: return DIK_GRAVE;
    case SDL_SCANCODE_COMMA: return DIK_COMMA;
    case SDL_SCANCODE_PERIOD: return DIK_PERIOD;
    case SDL_SCANCODE_SLASH: return DIK_SLASH;
    case SDL_SCANCODE_CAPSLOCK: return DIK_CAPITAL;
    case SDL_SCANCODE_F11: return DIK_F11;
    case SDL_SCANCODE_F12: return DIK_F12;
    case SDL_SCANCODE_F13: return DIK_F13;
    case SDL_SCANCODE_F14: return DIK_F14;
    case SDL_SCANCODE_F15: return DIK_F15;
    case SDL_SCANCODE_PRINTSCREEN: return DIK_SYSRQ;
    case SDL_SCANCODE_SCROLLLOCK: return DIK_SCROLL;
    case SDL_SCANCODE_PAUSE: return DIK_PAUSE;
    case SDL_SCANCODE_INSERT: return DIK_INSERT;
    case SDL_SCANCODE_HOME: return DIK_HOME;
    case SDL_SCANCODE_PAGEUP: return DIK_PRIOR;
    case SDL_SCANCODE_DELETE: return DIK_DELETE;
    case SDL_SCANCODE_END: return DIK_END;
    case SDL_SCANCODE_PAGEDOWN: return DIK_NEXT;
    case SDL_SCANCODE_RIGHT: return DIK_RIGHT;
    case SDL_SCANCODE_LEFT: return DIK_LEFT;
    case SDL_SCANCODE_DOWN: return DIK_DOWN;
    case SDL_SCANCODE_UP: return DIK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return DIK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return DIK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return DIK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return DIK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return DIK_ADD;
    case SDL_SCANCODE_KP_ENTER: return DIK_NUMPADENTER;
    case SDL_SCANCODE_KP_1: return DIK_NUMPAD1;
    case SDL_SCANCODE_KP_2: return DIK_NUMPAD2;
    case SDL_SCANCODE_KP_3: return DIK_NUMPAD3;
    case SDL_SCANCODE_KP_4: return DIK_NUMPAD4;
    case SDL_SCANCODE_KP_5: return DIK_NUMPAD5;
    case SDL_SCANCODE_KP_6: return DIK_NUMPAD6;
    case SDL_SCANCODE_KP_7: return DIK_NUMPAD7;
    case SDL_SCANCODE_KP_8: return DIK_NUMPAD8;
    case SDL_SCANCODE_KP_9: return DIK_NUMPAD9;
    case SDL_SCANCODE_KP_0: return DIK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return DIK_DECIMAL;
    case SDL_SCANCODE_KP_EQUALS: return DIK_NUMPADEQUALS;
    case SDL_SCANCODE_KP_COMMA: return DIK_NUMPADCOMMA;
    case SDL_SCANCODE_NONUSBACKSLASH: return DIK_OEM_102;
    case SDL_SCANCODE_APPLICATION: return DIK_APPS;
    case SDL_SCANCODE_POWER: return DIK_POWER;
    case SDL_SCANCODE_MUTE: return DIK_MUTE;
    case SDL_SCANCODE_VOLUMEUP: return DIK_VOLUMEUP;
    case SDL_SCANCODE_VOLUMEDOWN: return DIK_VOLUMEDOWN;
    case SDL_SCANCODE_INTERNATIONAL1: return DIK_ABNT_C1;
    case SDL_SCANCODE_INTERNATIONAL2: return DIK_KANA;
    case SDL_SCANCODE_INTERNATIONAL3: return DIK_YEN;
    case SDL_SCANCODE_INTERNATIONAL4: return DIK_CONVERT;
    case SDL_SCANCODE_INTERNATIONAL5: return DIK_NOCONVERT;
    case SDL_SCANCODE_SYSREQ: return DIK_SYSRQ;
    case SDL_SCANCODE_LCTRL: return DIK_LCONTROL;
    case SDL_SCANCODE_LSHIFT: return DIK_LSHIFT;
    case SDL_SCANCODE_LALT: return DIK_LMENU;
    case SDL_SCANCODE_LGUI: return DIK_LWIN;
    case SDL_SCANCODE_RCTRL: return DIK_RCONTROL;
    case SDL_SCANCODE_RSHIFT: return DIK_RSHIFT;
    case SDL_SCANCODE_RALT: return DIK_RMENU;
    case SDL_SCANCODE_RGUI: return DIK_RWIN;
    case SDL_SCANCODE_AUDIONEXT: return DIK_NEXTTRACK;
    case SDL_SCANCODE_AUDIOPREV: return DIK_PREVTRACK;
    case SDL_SCANCODE_AUDIOSTOP: return DIK_MEDIASTOP;
    case SDL_SCANCODE_AUDIOPLAY: return DIK_PLAYPAUSE;
    case SDL_SCANCODE_AUDIOMUTE: return DIK_MUTE;
    case SDL_SCANCODE_CALCULATOR: return DIK_CALCULATOR;
    case SDL_SCANCODE_AC_HOME: return DIK_WEBHOME;
    case SDL_SCANCODE_SLEEP: return DIK_SLEEP;
    // Unmapped scancodes give 0, not the -1 that the name lookups return; RawKeyEvent ignores
    // codes of 0 or below, so such keys never reach the key table.
    default: return 0;
  }
}

}  // namespace plat
