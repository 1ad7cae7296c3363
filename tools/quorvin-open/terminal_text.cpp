/*
 * Rewrites text for a terminal: each byte 0x00–0x1F or 0x7F–0x9F, except a line feed when
 * keepLineFeeds is set, becomes \x and two upper-case hex digits.
 */
#include "tools/quorvin-open/terminal_text.h"

#include "device/hex_digits.h"

std::string EscapeForTerminal(const std::string& text, bool keepLineFeeds) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    const bool control = byte < 0x20 || (byte >= 0x7F && byte <= 0x9F);
    if (!control || (keepLineFeeds && byte == '\n')) {
      shown += c;
    } else {
      shown += "\\x";
      // High nibble first, so an escape byte 0x1B is shown as \x1B.
      shown += UpperHexDigit(byte >> 4);
      shown += UpperHexDigit(byte);
    }
  }
  return shown;
}
