#pragma once
// The JSON a document is read as: exactly what this program writes (docs/format.md), one
// flat object of string members, and nothing else. Every reader of the format must take the
// same files and read the same members from them; jsoncpp's lenient defaults (comments,
// trailing commas, duplicate members with the last one kept, raw control bytes) would let
// two readers disagree about one upload.

#include <json/value.h>

#include <cstddef>
#include <string>

// What is wrong with a text and where: offset is the byte it was found at.
struct JsonFault {
  std::size_t offset = 0;
  std::string what;
  bool atEnd = false;  // the text ended before the object did
};

// Checks, without recursion, that text is a flat object of string members: blanks (space,
// tab, line feed, carriage return) around tokens, no byte-order mark, comment, trailing
// comma, duplicate member, nesting, number, true, false or null, no raw byte below 0x20
// inside a string, only the escapes JSON has and \u ones from \u0001 to \u007F (any other
// would be read as UTF-8 by one reader and as a code page's byte by another), and nothing
// after the object. False with *fault at the first thing that is wrong.
bool ScanFlatObject(const std::string& text, JsonFault* fault);

// "line L, column C" of offset in text, counting lines as jsoncpp does: a line feed, a
// carriage return and the pair of them each end one; columns count bytes from 1.
std::string DescribeTextPosition(const std::string& text, std::size_t offset);

// Parses text with jsoncpp in strict mode (duplicate members refused, nothing after the
// value) and a small stack limit, its exceptions caught: no input ends the process. False
// with *errors (when given) saying why.
bool ParseStrictJson(const char* begin, const char* end, Json::Value* value,
                     std::string* errors = nullptr);
