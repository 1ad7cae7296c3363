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
      // getString gives the byte range, so zero bytes inside a string are kept.
      value.getString(&begin, &end);
      *text += QuoteJsonLineText(std::string(begin, end));
      break;
    }
    case Json::objectValue: {
      *text += '{';
      const char* separator = "";
      // Keys come in the order getMemberNames returns them, joined by commas with no spaces.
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

// The code point of the UTF-8 sequence at text[at], and its length in *length; -1 when the
// bytes there are no valid sequence.
long DecodeUtf8At(const std::string& text, std::size_t at, std::size_t* length) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  *length = 1;
  if (lead < 0x80) return lead;
  // The range of the second byte follows the lead (RFC 3629's table): it rules out
  // overlong forms, surrogates and code points above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  long point = 0;
  // Example: C3 A9 has lead 0xC3, so length 2 and point 0x03; A9 lies in 80..BF and gives 0x03 <<
  // 6 | 0x29 = 0xE9.
  if (lead >= 0xC2 && lead <= 0xDF) {
    *length = 2;
    point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    *length = 3;
    point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    *length = 4;
    point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Continuation bytes 80..BF, the overlong leads C0 and C1, and F5 and up start no sequence.
    return -1;
  }
  // A sequence cut off by the end of the text is invalid.
  if (at + *length > text.size()) return -1;
  for (std::size_t i = 1; i < *length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[at + i]);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return -1;
    point = point << 6 | (next & 0x3F);
  }
  return point;
}

void AppendEscape(unsigned unit, std::string* line) {
  *line += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) *line += UpperHexDigit(unit >> shift);
}

}  // namespace

bool IsUtf8Text(const std::string& text) {
  std::size_t length = 0;
  for (std::size_t at = 0; at < text.size(); at += length) {
    if (DecodeUtf8At(text, at, &length) < 0) return false;
  }
  return true;
}

std::string QuoteJsonLinePath(const std::string& path) {
  // Not UTF-8: each byte is escaped on its own, as the "latin-1" encoding named beside the path
  // says.
  if (!IsUtf8Text(path)) return QuoteJsonLineText(path);
  std::string line = "\"";
  std::size_t length = 0;
  for (std::size_t at = 0; at < path.size(); at += length) {
    const long point = DecodeUtf8At(path, at, &length);
    // Below 0x7F the single character is quoted alone and its surrounding quotes dropped, so
    // quotes, backslashes and controls are escaped as in the rest of the line.
    if (point < 0x7F) {
      // Quotes, backslashes and control bytes as everywhere in the line.
      const std::string quoted = QuoteJsonLineText(path.substr(at, 1));
      line.append(quoted, 1, quoted.size() - 2);
    } else if (point <= 0xFFFF) {
      AppendEscape(static_cast<unsigned>(point), &line);
    } else {
      const unsigned above = static_cast<unsigned>(point - 0x10000);
      AppendEscape(0xD800 | above >> 10, &line);
      AppendEscape(0xDC00 | (above & 0x3FF), &line);
    }
  }
  return line + "\"";
}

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
