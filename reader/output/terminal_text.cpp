/*
 * Escapes each byte IsTerminalControl picks as \xHH, so ESC (0x1B) reaches the terminal as the
 * four characters \x1B.
 */
#include "reader/output/terminal_text.h"

#include "device/hex_digits.h"
#include "device/terminal_controls.h"

std::string EscapeForTerminal(const std::string& text, bool keepLineFeeds) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // A line feed passes only with keepLineFeeds.
    if (!IsTerminalControl(byte) || (keepLineFeeds && byte == '\n')) {
      shown += c;
    } else {
      shown += "\\x";
      shown += UpperHexDigit(byte >> 4);
      shown += UpperHexDigit(byte);
    }
  }
  return shown;
}
