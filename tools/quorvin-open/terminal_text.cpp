#include "tools/quorvin-open/terminal_text.h"

std::string EscapeForTerminal(const std::string& text, bool keepLineFeeds) {
  static const char kHexDigits[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    const bool control = byte < 0x20 || (byte >= 0x7F && byte <= 0x9F);
    if (!control || (keepLineFeeds && byte == '\n')) {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHexDigits[byte >> 4];
      shown += kHexDigits[byte & 0x0F];
    }
  }
  return shown;
}
