#include "activation/sealing.h"

#include <cstdint>
#include <cstring>

#include "activation/base64.h"
#include "activation/sealing_keys.h"

const char* ChooseSealingKey(const char* configuredName, const char* builtInName,
                             const char* builtInKey, const char* otherKey) {
  return std::strcmp(configuredName, builtInName) == 0 ? builtInKey : otherKey;
}

mbedtls_rsa_context* LoadSealingKeySlot(const char* keySlot, mbedtls_pk_context* container) {
  mbedtls_pk_init(container);
  // The parser takes PEM only when the last byte within the given length is zero, which the
  // slot's padding provides; a local copy keeps the parser off the constant.
  unsigned char slot[kSealingKeySlotSize];
  std::memcpy(slot, keySlot, sizeof slot);
  if (mbedtls_pk_parse_public_key(container, slot, sizeof slot) != 0) return nullptr;
  if (mbedtls_pk_get_type(container) != MBEDTLS_PK_RSA) return nullptr;
  mbedtls_rsa_context* rsa = mbedtls_pk_rsa(*container);
  if (rsa == nullptr || mbedtls_rsa_get_len(rsa) != kSealBlockSize) return nullptr;
  return rsa;
}

mbedtls_rsa_context* LoadSealingKey(mbedtls_pk_context* container) {
  return LoadSealingKeySlot(ChooseSealingKey(ConfiguredServerName, BuiltInServerName,
                                             BuiltInServerSealingKey, OtherServerSealingKey),
                            container);
}

namespace {

// Seals with an already loaded key; writes out only when every block was sealed.
void SealWithKey(mbedtls_rsa_context* rsa, const char* documentText, char* out) {
  if (rsa == nullptr || mbedtls_rsa_check_pubkey(rsa) != 0 || documentText == nullptr) return;
  const std::size_t length = std::strlen(documentText);
  // A longer document's Base64 text could not fit into out, so its RSA work is skipped; the
  // empty text is what the encoder's refusal would leave.
  if (length > kMaxSealedBlocks * kSealBlockSize) {
    std::memset(out, 0, kSealedTextSize);
    return;
  }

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
