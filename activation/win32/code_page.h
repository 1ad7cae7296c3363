// Conversions between UTF-16 and the narrow code page in which the file system reads
// narrow names (the process's ANSI code page while the file calls are ANSI, as they are
// unless a program switches them to OEM). A character the code page lacks, or holds only a
// look-alike of, becomes its default character: no name is written as another.
#pragma once

#include <cstddef>
#include <string>

// Empty when the conversion yields nothing.
std::string ToFileSystemNarrow(const std::wstring& wide);
// The text up to its terminator; the terminator itself is not part of the result. Empty
// when the conversion yields nothing.
std::wstring FromFileSystemNarrow(const char* narrow);
// The characters of wide (a surrogate pair as one) that the same code page cannot
// represent exactly (those it holds only look-alikes of among them), each once, in their first
// order; an invalid lone surrogate counts as one.
std::wstring CharactersOutsideFileSystemCodePage(const std::wstring& wide);
