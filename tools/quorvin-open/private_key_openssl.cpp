// The native reader's private key: OpenSSL's RSA is several times faster than mbed TLS's
// here, and the key holder's service opens every upload with it.
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "tools/quorvin-open/private_key.h"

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
  explicit COpenSslPrivateKey(EVP_PKEY* key) : m_key(key) {}
  ~COpenSslPrivateKey() override { EVP_PKEY_free(m_key); }
  COpenSslPrivateKey(const COpenSslPrivateKey&) = delete;
  COpenSslPrivateKey& operator=(const COpenSslPrivateKey&) = delete;

  // A duplicate gets a fresh RSA object and with it blinding values of its own; OpenSSL's
  // random generators are per thread already.
  std::unique_ptr<CBlockOpener> NewBlockOpener() const override {
    EVP_PKEY* copy = EVP_PKEY_dup(m_key);
    EVP_PKEY_CTX* context =
        copy != nullptr ? EVP_PKEY_CTX_new_from_pkey(nullptr, copy, nullptr) : nullptr;
    if (context == nullptr || EVP_PKEY_decrypt_init(context) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context, RSA_NO_PADDING) != 1) {
      EVP_PKEY_CTX_free(context);
      EVP_PKEY_free(copy);
      ERR_clear_error();
      return nullptr;
    }
    return std::make_unique<COpenSslBlockOpener>(copy, context);
  }

 private:
  EVP_PKEY* m_key;
};

}  // namespace

OpenStatus LoadPrivateKey(const std::string& pem, std::unique_ptr<CPrivateKey>* key) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  EVP_PKEY* parsed =
      bio != nullptr ? PEM_read_bio_PrivateKey(bio, nullptr, RefusePassPhrase, nullptr) : nullptr;
  BIO_free(bio);
  ERR_clear_error();
  if (parsed == nullptr) return OpenStatus::kKeyUnreadable;
  if (EVP_PKEY_get_base_id(parsed) != EVP_PKEY_RSA || EVP_PKEY_get_bits(parsed) != 1024) {
    EVP_PKEY_free(parsed);
    return OpenStatus::kKeyNotRsa1024;
  }
  *key = std::make_unique<COpenSslPrivateKey>(parsed);
  return OpenStatus::kOpened;
}
