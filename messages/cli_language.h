// The language of the lines the front-end adds to the outcome messages (help, faults, causes,
// pointers), and how the pieces of such a line are put into its text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

enum class CliLanguage { kEnglish, kChinese };

// uiLanguage: a LANGID, as GetUserDefaultUILanguage gives it. Chinese when its primary
// language (the low ten bits) is Chinese, whatever the region or script; English otherwise.
CliLanguage LanguageOfUiLanguage(std::uint16_t uiLanguage);

// One text in both languages; "%1" to "%9" mark where its pieces go.
struct CliText {
  const wchar_t* english;
  const wchar_t* chinese;

  const wchar_t* In(CliLanguage language) const {
    return language == CliLanguage::kChinese ? chinese : english;
  }
};

// pattern with each "%N" replaced by the Nth piece (from 1). The pieces are not read for
// marks, so a path that holds "%1" stays as it is.
std::wstring FilledIn(const wchar_t* pattern, std::initializer_list<std::wstring> pieces);

// Paths and arguments are shown between straight double quotes in both languages, so that
// they can be copied as they are.
inline std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }
