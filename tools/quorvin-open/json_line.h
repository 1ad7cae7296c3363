#pragma once
// Compact one-line JSON for the reader's output: no line breaks, keys in the object's
// order, strings quoted as the document quotes them (bytes from 0x7F up copied unchanged).

#include <json/value.h>

#include <string>

// Prints any JSON value on one line, with no line ending.
std::string PrintJsonLine(const Json::Value& value);
