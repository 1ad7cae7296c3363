#pragma once
// Compact one-line JSON for the reader's output: no line breaks, keys in the object's
// order, strings quoted as the document quotes them except that every byte from 0x7F up
// is written as \u007F to \u00FF. The line is then printable ASCII, valid UTF-8 whatever
// the document holds, and a decoded string encoded as Latin-1 gives the document's bytes.

#include <json/value.h>

#include <string>

// Quotes text as a string of such a line, the surrounding quotes included.
std::string QuoteJsonLineText(const std::string& text);

// True when text is valid UTF-8: no overlong form, no surrogate, nothing above U+10FFFF.
bool IsUtf8Text(const std::string& text);

// Quotes a file's path for such a line: a path that is valid UTF-8 as that text (each code
// point from U+007F up as \uXXXX, a surrogate pair above U+FFFF, so that the line stays
// printable ASCII), any other byte for byte as QuoteJsonLineText does. Which of the two is
// not in the quoted text (U+00E9 may be either): the line says so beside it.
std::string QuoteJsonLinePath(const std::string& path);

// Prints any JSON value on one line, with no line ending.
std::string PrintJsonLine(const Json::Value& value);
