/*
 * Holds the interface language and turns Japanese texts into English by matching them against
 * gloss tables. Each table pattern may contain "%s" placeholders, whose matched text carries over
 * into the English version. The editor's table from the resources is tried before the platform's
 * own, and the first match wins. SetLanguage sets the choice at start-up. SetSettingsLanguage can
 * change it later only if neither the command line nor the environment chose. DisplayText returns
 * text unchanged unless the language is English.
 */
#include "platform/os/language.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "resources/resources.h"

namespace plat {
namespace {

Language g_language = Language::Japanese;
bool g_chosen = false;  // the command line or the environment chose the language

// The platform's own texts: the file browser and the message boxes' buttons.
constexpr res::Gloss PLATFORM_GLOSSES[] = {
    {"はい(Y)", "Yes (Y)"},
    {"いいえ(N)", "No (N)"},
    {"はい", "Yes"},
    {"いいえ", "No"},
    {"キャンセル", "Cancel"},
    {"開く", "Open"},
    {"開く(O)", "Open (O)"},
    {"保存(S)", "Save (S)"},
    {"%sは既に存在します。\n上書きしますか？", "%s already exists.\nDo you want to replace it?"},
    {"%s\nフォルダです。別の名前を入力してください。", "%s\nThis is a folder. Enter another name."},
    {"場所:", "Look in:"},
    {"上へ", "Up"},
    {"名前", "Name"},
    {"サイズ", "Size"},
    {"更新日時", "Modified"},
    {"ファイル名(N):", "File name (N):"},
    {"ファイルの種類(T):", "Files of type (T):"},
    {"%s\nフォルダを開けません。", "%s\nThe folder cannot be opened."},
    {"%s\nパスが存在しません。\nパスが正しいかどうかを確認してください。",
     "%s\nThe path does not exist.\nCheck that the path is correct."},
    {"%s\nファイルが見つかりません。\nファイル名を確認して再実行してください。",
     "%s\nThe file cannot be found.\nCheck the file name and try again."},
};

// Matches `text` against `pattern`, whose "%s" each stand for any run of
// characters; the runs go to `parts`. The literal pieces must appear in order,
// the first at the start and the last at the end.
bool Match(std::string_view pattern, std::string_view text, std::vector<std::string_view>& parts) {
  // Splits the pattern on "%s": "x%sy%sz" gives pieces "x", "y", "z", and a trailing "%s" gives an
  // empty last piece.
  parts.clear();
  std::vector<std::string_view> pieces;
  for (std::size_t from = 0;;) {
    const std::size_t at = pattern.find("%s", from);
    pieces.push_back(pattern.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) break;
    from = at + 2;
  }
  // A pattern without placeholders must equal the text exactly.
  if (pieces.size() == 1) return text == pattern;
  const std::string_view first = pieces.front(), last = pieces.back();
  if (text.size() < first.size() + last.size() || text.substr(0, first.size()) != first ||
      text.substr(text.size() - last.size()) != last)
    return false;
  std::size_t pos = first.size();
  const std::size_t end = text.size() - last.size();
  for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
    // Each middle piece is searched for only before the last piece, taking its first occurrence.
    // For example, "x%sy%sz" against "x12y3z" gives the parts "12" and "3".
    const std::size_t at = text.substr(0, end).find(pieces[i], pos);
    if (at == std::string_view::npos) return false;
    parts.push_back(text.substr(pos, at - pos));
    pos = at + pieces[i].size();
  }
  parts.push_back(text.substr(pos, end - pos));
  return true;
}

std::string Fill(std::string_view pattern, const std::vector<std::string_view>& parts) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Placeholders beyond the number of parts are copied literally.
    if (pattern.compare(i, 2, "%s") == 0 && next < parts.size()) {
      out += parts[next++];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// Glosses are tried in table order and the first match is used, so an earlier pattern shadows
// later ones.
bool Translate(const res::Gloss* glosses, std::size_t count, std::string_view text, std::string& out) {
  std::vector<std::string_view> parts;
  for (std::size_t i = 0; i < count; ++i) {
    if (Match(glosses[i].japanese, text, parts)) {
      out = Fill(glosses[i].english, parts);
      return true;
    }
  }
  return false;
}

}  // namespace

// The environment is read only for Default. An empty or unknown value leaves Japanese and
// `g_chosen` false, and an unknown one also prints a warning.
void SetLanguage(Language language) {
  g_chosen = language != Language::Default;
  if (language == Language::Default) {
    language = Language::Japanese;
    if (const char* env = std::getenv("GLIMMERLOOM_LANG"); env && *env) {
      const std::string_view v(env);
      if (v == "en" || v == "ja") g_chosen = true;
      if (v == "en") language = Language::English;
      else if (v != "ja")
        std::fprintf(stderr, "glimmerloom: GLIMMERLOOM_LANG=%s is not one of ja, en; the interface stays Japanese\n", env);
    }
  }
  g_language = language;
}

void SetSettingsLanguage(Language language) {
  // A language chosen on the command line or in the environment outranks the saved settings.
  if (!g_chosen && language != Language::Default) g_language = language;
}

Language CurrentLanguage() { return g_language; }
const char* LanguageCode() { return g_language == Language::English ? "en" : "ja"; }

std::string EnglishText(std::string_view text) {
  std::string out;
  std::size_t count = 0;
  const res::Gloss* editor = res::EnglishGlosses(count);
  // The editor's table goes first, so its entries take precedence; text found in neither table is
  // returned unchanged.
  if (Translate(editor, count, text, out)) return out;
  if (Translate(PLATFORM_GLOSSES, sizeof PLATFORM_GLOSSES / sizeof PLATFORM_GLOSSES[0], text, out)) return out;
  return std::string(text);
}

std::string DisplayText(std::string_view text) {
  if (g_language != Language::English) return std::string(text);
  return EnglishText(text);
}

}  // namespace plat
