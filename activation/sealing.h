#pragma once
// Sealing of the activation information document with a built-in RSA-1024 public key:
// raw RSA on 128-byte blocks, the result blocks joined and Base64-encoded. The keys
// themselves are loaded by activation/sealing_key_loading.h.

#include <cstddef>

constexpr std::size_t kSealedTextSize = 10000;
constexpr std::size_t kSealBlockSize = 128;
// The most blocks whose Base64 text and zero byte fit into kSealedTextSize bytes.
constexpr std::size_t kMaxSealedBlocks = 58;
// The Base64 text of kMaxSealedBlocks blocks: the largest activation file, in bytes.
constexpr std::size_t kMaxSealedTextLength = (kMaxSealedBlocks * kSealBlockSize + 2) / 3 * 4;
static_assert(kMaxSealedTextLength < kSealedTextSize, "the text and its zero byte fit");
static_assert((kMaxSealedBlocks + 1) * kSealBlockSize * 4 / 3 >= kSealedTextSize,
              "one block more would not fit");

// Seals the bytes of documentText before its zero byte into out (kSealedTextSize bytes),
// which it clears first. out keeps the empty text when nothing was sealed: key not usable,
// an empty or null document, more than kMaxSealedBlocks blocks, or a block the key refuses.
void SealDocument(const char* documentText, char* out);

// SealDocument with the key in keySlot (kSealingKeySlotSize bytes) instead of the chosen
// built-in one.
void SealDocumentWithKey(const char* keySlot, const char* documentText, char* out);
