// Conversions between UTF-16 and the current thread's ANSI code page, with no flags:
// a character the code page lacks becomes its default character.
#pragma once

#include <string>

std::string ToThreadAnsi(const std::wstring& wide);
// The whole text with its terminator; empty when the conversion yields nothing.
std::wstring FromThreadAnsi(const char* narrow);
// A UTF-8 text (the outcome messages) as UTF-16; empty when it does not convert.
std::wstring FromUtf8(const char* utf8);
