// Turning the serial text that a drive's storage descriptor carries into a clean,
// printable serial.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kQueryOutputSize = 10000;  // the storage query's output area
constexpr std::size_t kSerialAreaSize = 256;     // one drive's serial text and its zero

// Cleans the zero-terminated text that begins offset bytes into source: hexadecimal
// pairs decoded if each gives a printable or zero byte, else the text as it is if it is
// all printable, else nothing; neighbours exchanged when swap is set; white space trimmed
// from both ends, except that an all-blank text is kept as it is, not trimmed to nothing.
// An offset of 0 or less gives "". out must hold strlen(source + offset) + 1 bytes.
// Returns out.
char* CleanSerialText(const char* source, int offset, bool swap, char* out);

// The serial of one drive's query output (kQueryOutputSize bytes) whose descriptor
// places the serial text serialOffset bytes in. Writes at most size - 1 characters and
// a zero into serial and returns their number, or returns 0 and leaves serial as it was
// when the cleaned serial does not begin with a letter or digit, when size is below 2,
// or when the offset is 0, at or past the end of the output, or its text has no zero byte
// inside the output.
// Not reentrant: it cleans in a static scratch text.
unsigned ExtractDriveSerial(const unsigned char* output, std::uint32_t serialOffset, char* serial,
                            unsigned size);
