// The English interface: glosses for whole texts and for texts with run-time
// parts, which are never translated themselves.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/language.h"
#include "resources/resources.h"

namespace {

// Whether the text holds a character of the Japanese scripts (or full-width forms).
bool HasJapanese(const std::string& text) {
  // Checks each byte as a possible UTF-8 lead byte; continuation bytes lie in 0x80..0xBF, so none
  // of them can match. The bound is written with additions so an empty text does not wrap size_t,
  // and the final byte, which cannot begin a multi-byte character, is not checked.
  for (std::size_t i = 0; i + 2 < text.size() + 1; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0xE3 || (c >= 0xE4 && c <= 0xE9) || c == 0xEF) return true;  // U+3000..U+9FFF, U+F000..U+FFFF
  }
  return false;
}

// Counts non-overlapping "%s" by resuming the search two past each hit: "%s%s" gives 2, and "%%s"
// gives 1 because "%s" is found inside it.
int Placeholders(const std::string& text) {
  int n = 0;
  for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2)) ++n;
  return n;
}

}  // namespace

// Patterns keep their run-time parts as they are (a path, a file name, a system error), mnemonics
// are rewritten, and a text with no gloss, the empty one included, comes back unchanged.
TEST(Language, WholeTextsAndPatternsBecomeEnglish) {
  struct Case {
    const char* japanese;
    const char* english;
  };
  const Case cases[] = {
      {"終了しますか？", "Quit?"},
      {"ポイント(&P)", "&Point"},
      {"開く(O)", "Open (O)"},
      {"ファイルが選択されました。\nファイル名は\n/tmp/新規.bin\nです。", "A file has been selected.\nThe file name is\n/tmp/新規.bin"},
      {"emitter20240101000000.binで保存しました", "Saved as emitter20240101000000.bin"},
      {"a.binを保存できませんでした\n(No space left on device)", "a.bin could not be saved\n(No space left on device)"},
      {"/x/y\nファイルが見つかりません。\nファイル名を確認して再実行してください。",
       "/x/y\nThe file cannot be found.\nCheck the file name and try again."},
      {"no gloss for this", "no gloss for this"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::EnglishText(c.japanese), c.english) << c.japanese;
}

TEST(Language, EveryJapaneseResourceTextHasAnEnglishGloss) {
  std::size_t count = 0;
  const res::Gloss* glosses = res::EnglishGlosses(count);
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_FALSE(HasJapanese(glosses[i].english)) << glosses[i].english;
    // Equal counts let a gloss be formatted with the same arguments as the Japanese text it
    // replaces.
    EXPECT_EQ(Placeholders(glosses[i].japanese), Placeholders(glosses[i].english)) << glosses[i].japanese;
  }
  const res::MenuResource* menu = res::FindMenu(res::IDR_MENU_MAIN);
  ASSERT_NE(menu, nullptr);
  // Every main-menu entry, and every listed dialog's caption and control texts, must come out
  // English.
  for (std::size_t i = 0; i < menu->count; ++i) {
    const std::string english = plat::EnglishText(menu->entries[i].text);
    EXPECT_FALSE(HasJapanese(english)) << menu->entries[i].text;
  }
  for (int id : {res::IDD_EMITTER_STATUS, res::IDD_PARTICLE_STATUS, res::IDD_SKY_DOME, res::IDD_EMITTER_EXTRAS,
                 res::IDD_TEXTURES}) {
    const res::DialogResource* d = res::FindDialog(id);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(HasJapanese(plat::EnglishText(d->caption))) << d->caption;
    for (std::size_t i = 0; i < d->count; ++i)
      EXPECT_FALSE(HasJapanese(plat::EnglishText(d->controls[i].text))) << d->controls[i].text;
  }
}

TEST(Language, DisplayFollowsTheLanguageAndTheEnvironment) {
  plat::SetLanguage(plat::Language::English);
  EXPECT_EQ(plat::DisplayText("キャンセル"), "Cancel");
  EXPECT_STREQ(plat::LanguageCode(), "en");
  plat::SetLanguage(plat::Language::Japanese);
  EXPECT_EQ(plat::DisplayText("キャンセル"), "キャンセル");
  ::setenv("GLIMMERLOOM_LANG", "en", 1);
  // Default takes the language from GLIMMERLOOM_LANG; an unrecognised value such as "klingon"
  // gives Japanese.
  plat::SetLanguage(plat::Language::Default);
  EXPECT_EQ(plat::CurrentLanguage(), plat::Language::English);
  ::setenv("GLIMMERLOOM_LANG", "klingon", 1);
  plat::SetLanguage(plat::Language::Default);
  EXPECT_EQ(plat::CurrentLanguage(), plat::Language::Japanese);
  ::unsetenv("GLIMMERLOOM_LANG");
  // The language is process-wide, so the test ends on Japanese with the variable removed rather
  // than leaving English to the tests run after it.
  plat::SetLanguage(plat::Language::Japanese);
}
