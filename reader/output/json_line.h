#pragma once
// Compact one-line JSON for the reader's output: no line breaks, keys in the object's
// order, strings quoted as the document quotes them except that every byte from 0x7F up
// is written as \u007F to \u00FF. The line is then printable ASCII, valid UTF-8 whatever
// the document holds, and a decoded string encoded as Latin-1 gives the document's bytes.

#include <json/value.h>

#include <string>

// Quotes text as a string of such a line, the surrounding quotes included.
std::string QuoteJsonLineText(const std::string& text);

// Prints any JSON value on one line, with no line ending.
std::string PrintJsonLine(const Json::Value& value);
