#pragma once
// Hexadecimal digits as both programs write and read them, in the plain "C" locale: bytes
// of 0x80 and above are never digits, whatever the code page.

// The digit of value's low four bits: upper case for addresses and escapes, lower case for
// fingerprints and hashes.
inline char UpperHexDigit(unsigned value) { return "0123456789ABCDEF"[value & 0x0F]; }
inline char LowerHexDigit(unsigned value) { return "0123456789abcdef"[value & 0x0F]; }

// The value of a digit of either case, or -1 for anything else.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The same for lower case only, as fingerprints are written; -1 for 'A' to 'F' too.
inline int LowerHexDigitValue(char c) { return c >= 'A' && c <= 'F' ? -1 : HexDigitValue(c); }
