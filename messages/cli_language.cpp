/*
 * Picks the front-end's language from a LANGID and fills numbered marks in a pattern, copying each
 * piece in without scanning it for marks.
 */
#include "messages/cli_language.h"

#include <vector>

CliLanguage LanguageOfUiLanguage(std::uint16_t uiLanguage) {
  constexpr std::uint16_t kPrimaryLanguageMask = 0x3FF;
  constexpr std::uint16_t kLangChinese = 0x04;
  // 0x0804 and 0x0404 both mask to 0x04, so both read as Chinese.
  return (uiLanguage & kPrimaryLanguageMask) == kLangChinese ? CliLanguage::kChinese
                                                             : CliLanguage::kEnglish;
}

std::wstring FilledIn(const wchar_t* pattern, std::initializer_list<std::wstring> pieces) {
  const std::vector<std::wstring> piece(pieces);
  std::wstring text;
  for (const wchar_t* p = pattern; *p != L'\0'; ++p) {
    const bool mark = p[0] == L'%' && p[1] >= L'1' && p[1] <= L'9';
    // A mark past the last piece, such as "%3" with two pieces, stays as written.
    if (mark && static_cast<std::size_t>(p[1] - L'1') < piece.size()) {
      text += piece[p[1] - L'1'];
      ++p;  // past the digit
    } else {
      text += *p;
    }
  }
  return text;
}
