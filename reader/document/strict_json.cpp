/*
 * Checks document text against a strict flat-object shape before any parser sees it, reports where
 * the first fault is, and wraps jsoncpp in strict mode. CFlatObjectScanner walks the text once
 * with a single cursor, m_at. Every failure goes through Fail or FailAtEnd, which record m_at as
 * the offset, so the cursor's position when a check fails is the place the caller shows.
 * DescribeTextPosition turns such an offset into a line and column. ParseStrictJson parses with
 * one reader configuration that is built once and shared by every call.
 */
#include "reader/document/strict_json.h"

#include <json/reader.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <set>

#include "device/hex_digits.h"
#include "reader/output/json_line.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string ByteText(unsigned char byte) {
  char text[8];
  // Eight bytes hold "0xAB" and its terminator; e.g. byte 9 becomes "0x09".
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// One pass over the text, left to right, keeping no stack: the shape allows no nesting.
class CFlatObjectScanner {
 public:
  explicit CFlatObjectScanner(const std::string& text) : m_text(text) {}

  bool Scan(JsonFault* fault) {
    m_fault = fault;
    // The three UTF-8 byte-order-mark bytes are checked before blanks are skipped, with m_at still
    // 0. The mark is named at offset 0 instead of being reported as an unexpected byte.
    if (m_text.compare(0, 3, "\xEF\xBB\xBF") == 0)
      return Fail("a byte-order mark before the object");
    SkipBlanks();
    if (AtEnd()) return FailAtEnd("no object: the text holds only blanks");
    if (Peek() != '{') return Unexpected("not a JSON object: ");
    ++m_at;
    SkipBlanks();
    // An empty object {} is accepted at once.
    if (!AtEnd() && Peek() == '}') return Close();
    std::set<std::string> names;
    while (true) {
      if (AtEnd()) return FailAtEnd("the text ends before the object does");
      if (Peek() != '"') return Unexpected("");
      // Kept so that a duplicate is reported at its name, not after its value.
      const std::size_t nameAt = m_at;
      std::string name;
      if (!ReadString(&name)) return false;
      SkipBlanks();
      if (AtEnd()) return FailAtEnd("the text ends before the object does");
      if (Peek() != ':') return Unexpected("");
      ++m_at;
      SkipBlanks();
      if (!ReadValue(name)) return false;
      // Duplicates are checked only after the value is read, so a malformed value in a repeated
      // member is reported first.
      if (!names.insert(name).second) {
        m_at = nameAt;
        return Fail("member " + QuoteJsonLineText(name) + " appears twice");
      }
      SkipBlanks();
      if (AtEnd()) return FailAtEnd("the text ends before the object does");
      if (Peek() == '}') return Close();
      if (Peek() != ',') return Unexpected("");
      ++m_at;
      SkipBlanks();
      // A comma followed straight by a closing brace is named as a trailing comma, not as "an
      // unexpected }".
      if (!AtEnd() && Peek() == '}') return Fail("a comma after the last member");
    }
  }

 private:
  bool AtEnd() const { return m_at >= m_text.size(); }
  unsigned char Peek() const { return static_cast<unsigned char>(m_text[m_at]); }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(m_text[m_at])) ++m_at;
  }

  bool Fail(const std::string& what) {
    m_fault->offset = m_at;
    m_fault->what = what;
    m_fault->atEnd = false;
    return false;
  }
  bool FailAtEnd(const std::string& what) {
    Fail(what);
    m_fault->atEnd = true;
    return false;
  }

  // What stands where a token was expected.
  bool Unexpected(const std::string& before) {
    const unsigned char c = Peek();
    if (c == '/') return Fail(before + "a comment");
    // Bytes below 0x20 are shown in hex, so no control character goes into the message.
    if (c < 0x20) return Fail(before + "a raw byte " + ByteText(c) + " outside a string");
    if (c >= 0x7F) return Fail(before + "an unexpected byte " + ByteText(c));
    return Fail(before + "an unexpected \"" + std::string(1, static_cast<char>(c)) + "\"");
  }

  bool ReadValue(const std::string& name) {
    if (AtEnd()) return FailAtEnd("the text ends before the object does");
    const unsigned char c = Peek();
    if (c == '"') {
      std::string ignored;
      return ReadString(&ignored);
    }
    const std::string member = "member " + QuoteJsonLineText(name);
    // Only the value's first byte picks the words used, and each kind of value that is not a
    // string names its member.
    if (c == '{' || c == '[') return Fail(member + " nested deeper than a document can be");
    if (c == '-' || (c >= '0' && c <= '9')) return Fail(member + " is a number, not a string");
    if (c == 't' || c == 'f') return Fail(member + " is true or false, not a string");
    if (c == 'n') return Fail(member + " is null, not a string");
    return Unexpected("");
  }

  // The string at m_at (its opening quote), decoded into *value; m_at ends after it.
  bool ReadString(std::string* value) {
    ++m_at;
    while (true) {
      if (AtEnd()) return FailAtEnd("the text ends inside a string");
      const unsigned char c = Peek();
      if (c == '"') {
        ++m_at;
        return true;
      }
      if (c < 0x20) return Fail("a raw byte " + ByteText(c) + " inside a string");
      if (c != '\\') {
        value->push_back(static_cast<char>(c));
        ++m_at;
        continue;
      }
      // For a backslash that is the text's last byte, m_at moves past it so that the fault points
      // at the end of the text.
      if (m_at + 1 >= m_text.size()) {
        ++m_at;
        return FailAtEnd("the text ends inside a string");
      }
      const char escaped = m_text[m_at + 1];
      const char* const simple = "\"\\/bfnrt";
      const char* const meaning = "\"\\/\b\f\n\r\t";
      bool found = false;
      // The two strings pair by position: escape letter simple[i] stands for the byte meaning[i];
      // e.g. 'n' is at index 5 and gives a line feed.
      for (int i = 0; simple[i] != '\0'; ++i) {
        if (escaped == simple[i]) {
          value->push_back(meaning[i]);
          found = true;
        }
      }
      if (found) {
        m_at += 2;
        continue;
      }
      if (escaped != 'u') {
        return Fail("an escape \"\\" + QuoteJsonLineText(std::string(1, escaped)).substr(1) +
                    " that JSON does not have");
      }
      int code = 0;
      for (std::size_t i = 2; i < 6; ++i) {
        const int digit = m_at + i < m_text.size() ? HexDigitValue(m_text[m_at + i]) : -1;
        if (digit < 0) return Fail("a \\u escape without four hexadecimal digits");
        code = code << 4 | digit;
      }
      if (code == 0 || code > 0x7F) {
        return Fail("an escape \\u" + m_text.substr(m_at + 2, 4) +
                    ", which this program never writes");
      }
      value->push_back(static_cast<char>(code));
      m_at += 6;
    }
  }

  bool Close() {
    // Steps over the closing brace; only blanks may follow it.
    ++m_at;
    SkipBlanks();
    if (!AtEnd()) return Fail("something after the object");
    return true;
  }

  // A reference, so the text must outlive the scanner, as it does in ScanFlatObject, where the
  // scanner is a temporary.
  const std::string& m_text;
  std::size_t m_at = 0;
  JsonFault* m_fault = nullptr;
};

}  // namespace

bool ScanFlatObject(const std::string& text, JsonFault* fault) {
  return CFlatObjectScanner(text).Scan(fault);
}

std::string DescribeTextPosition(const std::string& text, std::size_t offset) {
  // An offset past the end is clamped, so a fault at the end still gets a position.
  if (offset > text.size()) offset = text.size();
  std::size_t line = 1;
  std::size_t lineStart = 0;
  std::size_t at = 0;
  while (at < offset) {
    const char c = text[at++];
    if (c == '\r') {
      if (at < text.size() && text[at] == '\n') ++at;
      lineStart = at;
      ++line;
    } else if (c == '\n') {
      lineStart = at;
      ++line;
    }
  }
  const std::size_t column = offset >= lineStart ? offset - lineStart + 1 : 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

bool ParseStrictJson(const char* begin, const char* end, Json::Value* value, std::string* errors) {
  // Made once: its settings are a Json::Value of their own, costly next to a small document.
  // newCharReader only reads them, so threads may share the builder.
  static const Json::CharReaderBuilder builder = [] {
    Json::CharReaderBuilder settings;
    Json::CharReaderBuilder::strictMode(&settings.settings_);
    // The reader's own lines nest four deep; a document one.
    settings["stackLimit"] = 16;
    settings["collectComments"] = false;
    return settings;
  }();
  std::string text;
  bool parsed = false;
  // Any exception from making the reader or from parsing becomes the error text, with parsed left
  // false.
  try {
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    parsed = reader->parse(begin, end, value, &text);
  } catch (const std::exception& error) {
    text = error.what();
  }
  if (errors != nullptr) *errors = text;
  return parsed;
}
