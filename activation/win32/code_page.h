// Conversions between UTF-16 and the narrow code page in which the file system reads
// narrow names (the process's ANSI code page while the file calls are ANSI, as they are
// unless a program switches them to OEM). No flags: a character the code page lacks
// becomes its default character.
#pragma once

#include <cstddef>
#include <string>

// Empty when the conversion yields nothing.
std::string ToFileSystemNarrow(const std::wstring& wide);
// The text up to its terminator; the terminator itself is not part of the result. Empty
// when the conversion yields nothing.
std::wstring FromFileSystemNarrow(const char* narrow);
// The characters of wide (a surrogate pair as one) that the same code page cannot
// represent, each once, in their first order; an invalid lone surrogate counts as one.
std::wstring CharactersOutsideFileSystemCodePage(const std::wstring& wide);
