/*
 * Prints jsoncpp values in the styled layout with the document's own quoting. A fresh printer per
 * call walks the value recursively, appending to one text, while an indent string grows by three
 * blanks for each nested object and is restored on the way out.
 */
#include "activation/json_text.h"

#include <json/writer.h>

#include "device/hex_digits.h"

namespace {

class CStyledPrinter {
 public:
  // Called once per printer: m_text is never cleared, so a second call would repeat the first text
  // before the new one.
  std::string Print(const Json::Value& value) {
    PrintValue(value);
    m_text += '\n';
    return m_text;
  }

 private:
  void PrintValue(const Json::Value& value) {
    switch (value.type()) {
      case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        // The string is taken by begin and end pointers, so zero bytes inside it are kept.
        value.getString(&begin, &end);
        m_text += QuoteJsonText(std::string(begin, end));
        break;
      }
      case Json::objectValue:
        PrintObject(value);
        break;
      case Json::intValue:
        m_text += Json::valueToString(value.asLargestInt());
        break;
      case Json::uintValue:
        m_text += Json::valueToString(value.asLargestUInt());
        break;
      case Json::realValue:
        m_text += Json::valueToString(value.asDouble());
        break;
      case Json::booleanValue:
        m_text += Json::valueToString(value.asBool());
        break;
      // Null and arrays both land here.
      default:
        m_text += "null";
        break;
    }
  }

  // getMemberNames() gives the keys in the map's order: unsigned byte order, a
  // prefix first, which is the order the format fixes.
  void PrintObject(const Json::Value& object) {
    const Json::Value::Members keys = object.getMemberNames();
    if (keys.empty()) {
      m_text += "{}";
      return;
    }
    // A nested object opens on its key's line, as StyledWriter prints it.
    m_text += '{';
    // The indent is restored after the members. Example: at depth two the keys sit at six blanks
    // and the closing brace at three, the indent of the key line the brace opened on.
    const std::string outer = m_indent;
    m_indent += "   ";
    for (std::size_t i = 0; i < keys.size(); ++i) {
      m_text += '\n';
      m_text += m_indent;
      m_text += QuoteJsonText(keys[i]);
      m_text += " : ";
      PrintValue(object[keys[i]]);
      if (i + 1 < keys.size()) m_text += ',';
    }
    m_indent = outer;
    m_text += '\n';
    m_text += m_indent;
    m_text += '}';
  }

  std::string m_text;
  std::string m_indent;
};

}  // namespace

std::string QuoteJsonText(const std::string& text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\b':
        quoted += "\\b";
        break;
      case '\f':
        quoted += "\\f";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        if (byte <= 0x1F) {  // 0x00 only reaches here from a Json::Value, never from a C text
          quoted += "\\u00";
          quoted += UpperHexDigit(byte >> 4);
          quoted += UpperHexDigit(byte);
        } else {
          quoted += c;
        }
    }
  }
  quoted += '"';
  return quoted;
}

// A new printer per call, so its text and indent start empty.
std::string PrintStyledJson(const Json::Value& value) { return CStyledPrinter().Print(value); }
