// Each program's exit codes are written down in one table (docs/using.md for the front-end,
// docs/reader.md for the reader); its usage text, the manual page and the zip's guide must
// list the same codes, in the same words where they are meant to be the same words. A code
// added to one of them and left out of another fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/front_end.h"
#include "reader/command_line.h"

namespace {

// Code to its words; "" where a list gives codes alone.
using CodeList = std::map<int, std::string>;

std::string ReadSourceFile(const std::string& relativePath) {
  std::ifstream in(std::string(QUORVIN_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << relativePath;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

std::vector<int> CodesOf(const CodeList& list) {
  std::vector<int> codes;
  for (const auto& entry : list) codes.push_back(entry.first);
  return codes;
}

// The first table after the line "## Exit codes" of a page: the first column's code, the
// second column's words (code spans shown as their text).
CodeList PageTable(const std::string& page) {
  static const std::regex row(R"(^\| *([0-9]+) *\| *([^|]*[^| ]) *\|.*$)");
  CodeList table;
  bool inSection = false;
  for (const std::string& line : Lines(ReadSourceFile(page))) {
    if (line.rfind("## ", 0) == 0) {
      if (inSection) break;
      inSection = line == "## Exit codes";
      continue;
    }
    std::smatch match;
    if (inSection && std::regex_match(line, match, row)) {
      table[std::stoi(match[1])] = Replaced(match[2], "`", "");
    } else if (inSection && !table.empty()) {
      break;  // the table's end
    }
  }
  EXPECT_FALSE(table.empty()) << "no exit-code table under \"## Exit codes\" in " << page;
  return table;
}

// The front-end's usage text lists each code on a line "  N   words" after its header line,
// in each language.
std::map<int, std::wstring> FrontEndUsageCodes(const std::wstring& usage) {
  static const std::wregex line(LR"(^  ([0-9]+) +(.*)$)");
  std::map<int, std::wstring> codes;
  std::wistringstream in(usage);
  for (std::wstring text; std::getline(in, text);) {
    if (!text.empty() && text.back() == L'\r') text.pop_back();
    std::wsmatch match;
    if (std::regex_match(text, match, line)) codes[std::stoi(match[1].str())] = match[2];
  }
  return codes;
}

// The zip's guide: the lines "    N   words" of one language's part ("== 中文 ==", ...).
CodeList GuideCodes(const std::string& language) {
  static const std::regex codeLine(R"(^    ([0-9]+) +(.*)$)");
  CodeList codes;
  bool inPart = false;
  for (const std::string& line : Lines(ReadSourceFile("res/release-README.txt"))) {
    if (line.rfind("== ", 0) == 0) inPart = line == "== " + language + " ==";
    std::smatch match;
    if (inPart && std::regex_match(line, match, codeLine)) codes[std::stoi(match[1])] = match[2];
  }
  return codes;
}

// The reader's usage ends in "exit codes: 0 opened, 2 file unreadable, ..." over several
// lines: a code follows the colon, a comma or a line break, then a blank.
CodeList ReaderUsageCodes() {
  const std::string usage = kReaderUsage;
  const std::size_t start = usage.find("exit codes:");
  EXPECT_NE(start, std::string::npos) << "no \"exit codes:\" in the reader's usage";
  if (start == std::string::npos) return {};
  static const std::regex code(R"([:,\n] +([0-9]+) )");
  CodeList codes;
  const std::string block = usage.substr(start);
  for (std::sregex_iterator it(block.begin(), block.end(), code), end; it != end; ++it) {
    codes[std::stoi((*it)[1])] = "";
  }
  return codes;
}

// The manual page's EXIT STATUS section: ".TP", ".B N", then the words (roff's "\-" as "-").
CodeList ManualPageCodes() {
  static const std::regex codeLine(R"(^\.B ([0-9]+)$)");
  CodeList codes;
  bool inSection = false;
  const std::vector<std::string> lines =
      Lines(ReadSourceFile("reader/packaging/quorvin-open.1.in"));
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].rfind(".SH ", 0) == 0) inSection = lines[i] == ".SH EXIT STATUS";
    std::smatch match;
    if (inSection && std::regex_match(lines[i], match, codeLine)) {
      codes[std::stoi(match[1])] = Replaced(lines[i + 1], "\\-", "-");
    }
  }
  return codes;
}

std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

TEST(ExitCodeTables, FrontEndUsageListsTheUsingPagesCodesInItsWords) {
  const CodeList table = PageTable("docs/using.md");
  for (const CliLanguage language : {CliLanguage::kEnglish, CliLanguage::kChinese}) {
    const bool english = language == CliLanguage::kEnglish;
    const std::map<int, std::wstring> usage = FrontEndUsageCodes(UsageText(language));
    std::vector<int> usageCodes;
    for (const auto& entry : usage) usageCodes.push_back(entry.first);
    ASSERT_EQ(usageCodes, CodesOf(table)) << "the front-end's " << (english ? "English" : "Chinese")
                                          << " usage against docs/using.md";
    // The table's words are the English help's own; the Chinese help says them in Chinese.
    if (!english) continue;
    for (const auto& entry : table) {
      EXPECT_EQ(usage.at(entry.first), Widened(entry.second)) << "exit code " << entry.first;
    }
  }
}

TEST(ExitCodeTables, ReleaseGuideListsTheUsingPagesCodesInBothLanguages) {
  const CodeList table = PageTable("docs/using.md");
  EXPECT_EQ(CodesOf(GuideCodes("中文")), CodesOf(table)) << "the guide's Chinese part";
  // The English part says what the usage text and the table say.
  EXPECT_EQ(GuideCodes("English"), table) << "the guide's English part";
}

TEST(ExitCodeTables, ReaderUsageListsTheReaderPagesCodes) {
  EXPECT_EQ(CodesOf(ReaderUsageCodes()), CodesOf(PageTable("docs/reader.md")));
}

TEST(ExitCodeTables, ManualPageSaysWhatTheReaderPageSays) {
  EXPECT_EQ(ManualPageCodes(), PageTable("docs/reader.md"));
}

}  // namespace
