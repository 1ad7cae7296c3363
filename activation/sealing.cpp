#include "activation/sealing.h"

#include <mbedtls/pk.h>
#include <mbedtls/rsa.h>

#include <cstdint>
#include <cstring>

#include "activation/base64.h"
#include "activation/sealing_key_loading.h"

namespace {

// Seals with an already loaded key; out holds text only when every block was sealed.
void SealWithKey(mbedtls_rsa_context* rsa, const char* documentText, char* out) {
  std::memset(out, 0, kSealedTextSize);
  if (rsa == nullptr || mbedtls_rsa_check_pubkey(rsa) != 0 || documentText == nullptr) return;
  const std::size_t length = std::strlen(documentText);
  // A longer document's Base64 text could not fit into out, so its RSA work is skipped.
  if (length > kMaxSealedBlocks * kSealBlockSize) return;

  uint8_t sealedBytes[kSealedTextSize];
  std::memset(sealedBytes, 0, sizeof sealedBytes);
  std::size_t sealedLength = 0;
  for (std::size_t offset = 0; offset < length; offset += kSealBlockSize) {
    uint8_t block[kSealBlockSize] = {};
    const std::size_t take = length - offset < kSealBlockSize ? length - offset : kSealBlockSize;
    std::memcpy(block, documentText + offset, take);
    // A block not below N is refused; sealing the rest would leave a block that nobody can
    // open, so the whole document is left unsealed.
    if (mbedtls_rsa_public(rsa, block, sealedBytes + sealedLength) != 0) return;
    sealedLength += kSealBlockSize;
  }
  Base64Encode(out, sealedBytes, static_cast<int32_t>(sealedLength),
               static_cast<int32_t>(kSealedTextSize));
}

}  // namespace

void SealDocumentWithKey(const char* keySlot, const char* documentText, char* out) {
  mbedtls_pk_context container;
  SealWithKey(LoadSealingKeySlot(keySlot, &container), documentText, out);
  mbedtls_pk_free(&container);
}

void SealDocument(const char* documentText, char* out) {
  mbedtls_pk_context container;
  SealWithKey(LoadSealingKey(&container), documentText, out);
  mbedtls_pk_free(&container);
}
