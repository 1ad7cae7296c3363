#pragma once
// Sealing of the activation information document with a built-in RSA-1024 public key:
// raw RSA on 128-byte blocks, the result blocks joined and Base64-encoded.

#include <mbedtls/pk.h>
#include <mbedtls/rsa.h>

#include <cstddef>

constexpr std::size_t kSealedTextSize = 10000;
constexpr std::size_t kSealBlockSize = 128;
// The most blocks whose Base64 text and zero byte fit into kSealedTextSize bytes.
constexpr std::size_t kMaxSealedBlocks = 58;

// Seals the bytes of documentText before its zero byte into out (kSealedTextSize bytes,
// cleared by the caller). out keeps the empty text when nothing was sealed: key not usable,
// an empty or null document, more than kMaxSealedBlocks blocks, or a block the key refuses.
void SealDocument(const char* documentText, char* out);

// Gives builtInKey when the two names are equal byte for byte, otherKey otherwise.
const char* ChooseSealingKey(const char* configuredName, const char* builtInName,
                             const char* builtInKey, const char* otherKey);

// Parses the PEM key in keySlot (kSealingKeySlotSize bytes, zero-padded) into container, which
// this initialises and the caller frees with mbedtls_pk_free. Gives the RSA key inside, or
// null when the slot holds no RSA public key of kSealBlockSize bytes.
mbedtls_rsa_context* LoadSealingKeySlot(const char* keySlot, mbedtls_pk_context* container);
// LoadSealingKeySlot for the key that the build's server names choose.
mbedtls_rsa_context* LoadSealingKey(mbedtls_pk_context* container);

// SealDocument with the key in keySlot instead of the chosen built-in one.
void SealDocumentWithKey(const char* keySlot, const char* documentText, char* out);
