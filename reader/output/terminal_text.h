#pragma once
// Texts from uploads on their way to a terminal: a hostile file must not move the cursor,
// set the title or answer back in the engineer's terminal.

#include <string>

// text with every byte below 0x20 but the line feed (when keepLineFeeds), 0x7F and the C1
// controls 0x80 to 0x9F written as \xHH (upper-case hexadecimal digits). Bytes from 0xA0 up
// stay as they are: they are the machine's code page, and a UTF-8 sequence that would
// encode a control or a direction mark needs a byte from 0x80 to 0x9F, which is escaped.
std::string EscapeForTerminal(const std::string& text, bool keepLineFeeds);
