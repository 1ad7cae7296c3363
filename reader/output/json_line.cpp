#include "reader/output/json_line.h"

#include <json/writer.h>

#include "activation/json_text.h"
#include "device/hex_digits.h"

namespace {

void Print(const Json::Value& value, std::string* text) {
  switch (value.type()) {
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      value.getString(&begin, &end);
      *text += QuoteJsonLineText(std::string(begin, end));
      break;
    }
    case Json::objectValue: {
      *text += '{';
      const char* separator = "";
      for (const std::string& key : value.getMemberNames()) {
        *text += separator;
        *text += QuoteJsonLineText(key);
        *text += ':';
        Print(value[key], text);
        separator = ",";
      }
      *text += '}';
      break;
    }
    case Json::arrayValue: {
      *text += '[';
      for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
        if (i != 0) *text += ',';
        Print(value[i], text);
      }
      *text += ']';
      break;
    }
    case Json::intValue:
      *text += Json::valueToString(value.asLargestInt());
      break;
    case Json::uintValue:
      *text += Json::valueToString(value.asLargestUInt());
      break;
    case Json::realValue:
      *text += Json::valueToString(value.asDouble());
      break;
    case Json::booleanValue:
      *text += value.asBool() ? "true" : "false";
      break;
    case Json::nullValue:
      *text += "null";
      break;
  }
}

}  // namespace

std::string QuoteJsonLineText(const std::string& text) {
  // The document's quoting first: its escapes for quotes, backslashes and control bytes.
  const std::string quoted = QuoteJsonText(text);
  std::string line;
  line.reserve(quoted.size());
  for (const char c : quoted) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x7F) {
      line += c;
    } else {
      line += "\\u00";
      line += UpperHexDigit(byte >> 4);
      line += UpperHexDigit(byte);
    }
  }
  return line;
}

std::string PrintJsonLine(const Json::Value& value) {
  std::string text;
  Print(value, &text);
  return text;
}
