// The native reader's private key: OpenSSL's RSA is several times faster than mbed TLS's
// here, and the key holder's service opens every upload with it.
#include "reader/keys/private_key_openssl.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "reader/keys/private_key.h"

// Loads a PEM private key with OpenSSL for the native reader, keeps it only when it is a 1024-bit
// RSA key, and gives each worker thread an opener of its own for raw block decryption.
// LoadPrivateKey parses the text, checks type then size, and wraps the key in COpenSslPrivateKey,
// whose constructor computes the fingerprint; an empty fingerprint fails the load. Each
// NewBlockOpener duplicates the key and binds it to a decrypt context set to no padding, which the
// opener owns and frees.
std::string FingerprintOfPublicHalf(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  // With der null, i2d_PUBKEY allocates the buffer itself; it is freed below on success and
  // failure alike.
  const int length = i2d_PUBKEY(key, &der);
  unsigned char digest[32];
  unsigned int digestLength = 0;
  // The digest is formatted only when all 32 bytes came back; the empty string on failure is what
  // LoadPrivateKey tests.
  const bool ok = length > 0 &&
                  EVP_Digest(der, static_cast<std::size_t>(length), digest, &digestLength,
                             EVP_sha256(), nullptr) == 1 &&
                  digestLength == sizeof digest;
  OPENSSL_free(der);
  ERR_clear_error();
  return ok ? FormatKeyFingerprint(digest) : std::string();
}

namespace {

// OpenSSL would prompt on the terminal for an encrypted key; a reader never does.
int RefusePassPhrase(char*, int, int, void*) { return -1; }

class COpenSslBlockOpener : public CBlockOpener {
 public:
  COpenSslBlockOpener(EVP_PKEY* key, EVP_PKEY_CTX* context) : m_key(key), m_context(context) {}
  ~COpenSslBlockOpener() override {
    EVP_PKEY_CTX_free(m_context);
    EVP_PKEY_free(m_key);
  }
  COpenSslBlockOpener(const COpenSslBlockOpener&) = delete;
  COpenSslBlockOpener& operator=(const COpenSslBlockOpener&) = delete;

  bool OpenBlock(const unsigned char* in, unsigned char* out) override {
    std::size_t length = kPrivateKeyBlockSize;
    // Without padding the result is exactly 128 bytes; any other length counts as a refusal.
    if (EVP_PKEY_decrypt(m_context, out, &length, in, kPrivateKeyBlockSize) == 1 &&
        length == kPrivateKeyBlockSize) {
      return true;
    }
    // The error queue is per thread and would grow with every refused upload.
    ERR_clear_error();
    return false;
  }

 private:
  EVP_PKEY* m_key;
  EVP_PKEY_CTX* m_context;
};

class COpenSslPrivateKey : public CPrivateKey {
 public:
  explicit COpenSslPrivateKey(EVP_PKEY* key)
      : m_key(key), m_fingerprint(FingerprintOfPublicHalf(key)) {}
  ~COpenSslPrivateKey() override { EVP_PKEY_free(m_key); }
  COpenSslPrivateKey(const COpenSslPrivateKey&) = delete;
  COpenSslPrivateKey& operator=(const COpenSslPrivateKey&) = delete;

  // A duplicate gets a fresh RSA object and with it blinding values of its own; OpenSSL's
  // random generators are per thread already.
  std::unique_ptr<CBlockOpener> NewBlockOpener() const override {
    EVP_PKEY* copy = EVP_PKEY_dup(m_key);
    EVP_PKEY_CTX* context =
        copy != nullptr ? EVP_PKEY_CTX_new_from_pkey(nullptr, copy, nullptr) : nullptr;
    // On failure both halves are freed, copy last, as the opener's destructor does.
    if (context == nullptr || EVP_PKEY_decrypt_init(context) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context, RSA_NO_PADDING) != 1) {
      EVP_PKEY_CTX_free(context);
      EVP_PKEY_free(copy);
      ERR_clear_error();
      return nullptr;
    }
    return std::make_unique<COpenSslBlockOpener>(copy, context);
  }

  const std::string& Fingerprint() const override { return m_fingerprint; }

 private:
  EVP_PKEY* m_key;
  std::string m_fingerprint;
};

}  // namespace

OpenStatus LoadPrivateKey(const std::string& pem, std::unique_ptr<CPrivateKey>* key,
                          std::string* cause) {
  std::string ignored;
  if (cause == nullptr) cause = &ignored;
  // The BIO reads pem's own bytes, so it is freed as soon as parsing ends.
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  EVP_PKEY* parsed =
      bio != nullptr ? PEM_read_bio_PrivateKey(bio, nullptr, RefusePassPhrase, nullptr) : nullptr;
  BIO_free(bio);
  // The queue is cleared on success too, so entries from a failed parse never linger.
  ERR_clear_error();
  if (parsed == nullptr) {
    *cause = DescribeUnparsedKey(pem);
    return OpenStatus::kKeyUnreadable;
  }
  // Type is checked before size, so a 1024-bit EC key reports "not an RSA key"; each refusal frees
  // parsed.
  if (EVP_PKEY_get_base_id(parsed) != EVP_PKEY_RSA) {
    EVP_PKEY_free(parsed);
    *cause = "not an RSA key";
    return OpenStatus::kKeyNotRsa1024;
  }
  if (EVP_PKEY_get_bits(parsed) != 1024) {
    *cause = "an RSA key of " + std::to_string(EVP_PKEY_get_bits(parsed)) + " bits, not 1024";
    EVP_PKEY_free(parsed);
    return OpenStatus::kKeyNotRsa1024;
  }
  auto loaded = std::make_unique<COpenSslPrivateKey>(parsed);
  // On this path loaded's destructor frees parsed, and *key is left as it was.
  if (loaded->Fingerprint().empty()) {
    *cause = "its public half cannot be written out";
    return OpenStatus::kKeyUnreadable;
  }
  *key = std::move(loaded);
  return OpenStatus::kOpened;
}
