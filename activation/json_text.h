// A styled JSON printer for the activation document: the layout of jsoncpp's
// StyledWriter (three-blank indent, " : ", sorted keys, closing line feed) with the
// document's own quoting, which copies every byte from 0x7F up unchanged and writes
// other control bytes as \u00XX in upper-case hex.
#pragma once

#include <json/value.h>

#include <string>

// Quotes text byte for byte by the document's rules, the surrounding quotes included.
std::string QuoteJsonText(const std::string& text);

// Prints a value whose objects hold strings, other scalars or further objects. Arrays
// are not part of the format and print as null. The text ends with one line feed.
std::string PrintStyledJson(const Json::Value& value);
