// For tests of texts given in both languages: that a line says the same facts in each.
#pragma once

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

// What a line names: its quoted texts, and the numbers outside them.
inline std::vector<std::wstring> NamedPieces(const std::wstring& line) {
  std::vector<std::wstring> pieces;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == L'"') {
      const std::size_t end = line.find(L'"', i + 1);
      if (end == std::wstring::npos) break;
      pieces.push_back(line.substr(i, end - i + 1));
      i = end + 1;
    } else if (std::iswdigit(line[i])) {
      std::size_t end = i;
      while (end < line.size() && std::iswdigit(line[end])) ++end;
      pieces.push_back(line.substr(i, end - i));
      i = end;
    } else {
      ++i;
    }
  }
  return pieces;
}

// english and chinese: one line in both languages. Both say something, the Chinese is
// Chinese, it names all that the English names, and neither kept a "%N" mark unfilled.
inline testing::AssertionResult SayTheSame(const std::wstring& english,
                                           const std::wstring& chinese) {
  const auto printed = [&] {
    return "English " + testing::PrintToString(english) + ", Chinese " +
           testing::PrintToString(chinese);
  };
  if (english.empty() || chinese.empty()) return testing::AssertionFailure() << printed();
  bool han = false;
  for (const wchar_t c : chinese) han = han || (c >= 0x4E00 && c <= 0x9FFF);
  if (!han) return testing::AssertionFailure() << "no Chinese: " << printed();
  // What is left of each once the named pieces are taken out: a path may hold "%1".
  std::wstring englishRest = english;
  std::wstring chineseRest = chinese;
  for (const std::wstring& piece : NamedPieces(english)) {
    const std::size_t at = chineseRest.find(piece);
    if (at == std::wstring::npos) {
      return testing::AssertionFailure()
             << "lacks " << testing::PrintToString(piece) << ": " << printed();
    }
    chineseRest.erase(at, piece.size());
    englishRest.erase(englishRest.find(piece), piece.size());
  }
  for (const std::wstring& rest : {englishRest, chineseRest}) {
    for (std::size_t at = rest.find(L'%'); at != std::wstring::npos; at = rest.find(L'%', at + 1)) {
      if (at + 1 < rest.size() && std::iswdigit(rest[at + 1])) {
        return testing::AssertionFailure() << "a mark left unfilled: " << printed();
      }
    }
  }
  return testing::AssertionSuccess();
}
