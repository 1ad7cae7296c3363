// The Windows reader's private key: mbed TLS 3.6, the library the Windows build already
// carries (there is no OpenSSL for mingw-w64 on the build machines).
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/rsa.h>
#include <mbedtls/sha256.h>

#include "reader/keys/private_key.h"

namespace {

class CMbedBlockOpener : public CBlockOpener {
 public:
  CMbedBlockOpener() {
    mbedtls_rsa_init(&m_rsa);  // PKCS#1 v1.5, which the raw private operation ignores
    mbedtls_entropy_init(&m_entropy);
    mbedtls_ctr_drbg_init(&m_drbg);
  }
  ~CMbedBlockOpener() override {
    mbedtls_ctr_drbg_free(&m_drbg);
    mbedtls_entropy_free(&m_entropy);
    mbedtls_rsa_free(&m_rsa);
  }
  CMbedBlockOpener(const CMbedBlockOpener&) = delete;
  CMbedBlockOpener& operator=(const CMbedBlockOpener&) = delete;

  // The loaded key has never opened a block, so the copy starts without blinding values
  // and draws its own from this opener's generator on first use.
  bool SetUp(const mbedtls_rsa_context* rsa) {
    static const unsigned char kPersonal[] = "quorvin-open";
    return mbedtls_rsa_copy(&m_rsa, rsa) == 0 &&
           mbedtls_ctr_drbg_seed(&m_drbg, mbedtls_entropy_func, &m_entropy, kPersonal,
                                 sizeof kPersonal - 1) == 0;
  }

  bool OpenBlock(const unsigned char* in, unsigned char* out) override {
    return mbedtls_rsa_private(&m_rsa, mbedtls_ctr_drbg_random, &m_drbg, in, out) == 0;
  }

 private:
  mbedtls_rsa_context m_rsa;
  mbedtls_entropy_context m_entropy;
  mbedtls_ctr_drbg_context m_drbg;
};

class CMbedPrivateKey : public CPrivateKey {
 public:
  CMbedPrivateKey() {
    mbedtls_pk_init(&m_pk);
    mbedtls_entropy_init(&m_entropy);
    mbedtls_ctr_drbg_init(&m_drbg);
  }
  ~CMbedPrivateKey() override {
    mbedtls_ctr_drbg_free(&m_drbg);
    mbedtls_entropy_free(&m_entropy);
    mbedtls_pk_free(&m_pk);
  }
  CMbedPrivateKey(const CMbedPrivateKey&) = delete;
  CMbedPrivateKey& operator=(const CMbedPrivateKey&) = delete;

  OpenStatus Load(const std::string& pem, std::string* cause) {
    // mbed TLS would take DER as well; the native reader takes PEM only, and so does this one.
    // The PEM parser wants the terminating zero counted in the length. The parser's generator
    // blinds the point multiplication that an EC key without its public half needs.
    static const unsigned char kPersonal[] = "quorvin-open key";
    if (mbedtls_ctr_drbg_seed(&m_drbg, mbedtls_entropy_func, &m_entropy, kPersonal,
                              sizeof kPersonal - 1) != 0) {
      *cause = "no random generator for the key's parser";
      return OpenStatus::kKeyUnreadable;
    }
    if (!LooksLikePem(pem) ||
        mbedtls_pk_parse_key(&m_pk, reinterpret_cast<const unsigned char*>(pem.c_str()),
                             pem.size() + 1, nullptr, 0, mbedtls_ctr_drbg_random, &m_drbg) != 0) {
      *cause = DescribeUnparsedKey(pem);
      return OpenStatus::kKeyUnreadable;
    }
    if (mbedtls_pk_get_type(&m_pk) != MBEDTLS_PK_RSA) {
      *cause = "not an RSA key";
      return OpenStatus::kKeyNotRsa1024;
    }
    if (mbedtls_pk_get_bitlen(&m_pk) != 1024) {
      *cause = "an RSA key of " + std::to_string(mbedtls_pk_get_bitlen(&m_pk)) + " bits, not 1024";
      return OpenStatus::kKeyNotRsa1024;
    }
    // The DER is written backwards from the end of the buffer.
    unsigned char der[512];
    const int length = mbedtls_pk_write_pubkey_der(&m_pk, der, sizeof der);
    unsigned char digest[32];
    if (length <= 0 || mbedtls_sha256(der + sizeof der - length, static_cast<std::size_t>(length),
                                      digest, 0) != 0) {
      *cause = "its public half cannot be written out";
      return OpenStatus::kKeyUnreadable;
    }
    m_fingerprint = FormatKeyFingerprint(digest);
    return OpenStatus::kOpened;
  }

  std::unique_ptr<CBlockOpener> NewBlockOpener() const override {
    auto opener = std::make_unique<CMbedBlockOpener>();
    if (!opener->SetUp(mbedtls_pk_rsa(m_pk))) return nullptr;
    return opener;
  }

  const std::string& Fingerprint() const override { return m_fingerprint; }

 private:
  mbedtls_pk_context m_pk;
  mbedtls_entropy_context m_entropy;
  mbedtls_ctr_drbg_context m_drbg;
  std::string m_fingerprint;
};

}  // namespace

OpenStatus LoadPrivateKey(const std::string& pem, std::unique_ptr<CPrivateKey>* key,
                          std::string* cause) {
  std::string ignored;
  auto loaded = std::make_unique<CMbedPrivateKey>();
  const OpenStatus status = loaded->Load(pem, cause != nullptr ? cause : &ignored);
  if (status == OpenStatus::kOpened) *key = std::move(loaded);
  return status;
}
