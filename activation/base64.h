#pragma once
// Base64 (RFC 4648 section 4, "=" padding, no line breaks): the program encodes, the
// key holder's reader decodes.

#include <cstdint>
#include <string>

constexpr int32_t kBase64NullArgument = -1;
constexpr int32_t kBase64DoesNotFit = -3;

// Encodes srcLength bytes of src into dst as a zero-terminated text and gives its length.
// dstSize is the size of dst (0: no limit); its first dstSize bytes are cleared first. Gives
// kBase64NullArgument for a null dst or src (nothing written) and kBase64DoesNotFit when the
// text and its zero byte need more than dstSize bytes (the text is then empty).
int32_t Base64Encode(char* dst, const uint8_t* src, int32_t srcLength, int32_t dstSize);

// Decodes text as Base64Encode writes it: whole groups, padding only at the end, the bits
// it drops zero, no line break or any other byte; false on any other text.
bool DecodeBase64(const std::string& text, std::string* bytes);
