// A private key that stays on a PKCS#11 token, reached through libp11: the raw RSA block
// operation (CKM_RSA_X_509) runs on the token. libp11 rather than OpenSSL's pkcs11 engine:
// it loads the module the command line names, without the engine's configuration or
// OpenSSL's deprecated ENGINE interface, and tells a module that does not load, a wrong
// PIN and a missing object apart.
#include <dlfcn.h>
#include <libp11.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstring>
#include <mutex>

#include "reader/keys/private_key.h"
#include "reader/keys/private_key_openssl.h"

namespace {

// PKCS#11's return values for a login that fails on the PIN.
constexpr unsigned long kPinIncorrect = 0xA0;
constexpr unsigned long kPinLocked = 0xA4;

// The one session the key was found in is shared by every worker; its operations go one at
// a time, as the module's session does.
class CTokenBlockOpener : public CBlockOpener {
 public:
  CTokenBlockOpener(EVP_PKEY_CTX* context, std::mutex& lock, const unsigned char* modulus)
      : m_context(context), m_lock(lock), m_modulus(modulus) {}
  ~CTokenBlockOpener() override { EVP_PKEY_CTX_free(m_context); }
  CTokenBlockOpener(const CTokenBlockOpener&) = delete;
  CTokenBlockOpener& operator=(const CTokenBlockOpener&) = delete;

  bool OpenBlock(const unsigned char* in, unsigned char* out) override {
    // A block not below the modulus never reaches the token: its module would refuse it and
    // log the refusal (SoftHSM2 to syslog's socket, which the confined reader may not open).
    if (std::memcmp(in, m_modulus, kPrivateKeyBlockSize) >= 0) return false;
    std::size_t length = kPrivateKeyBlockSize;
    std::lock_guard<std::mutex> hold(m_lock);
    if (EVP_PKEY_decrypt(m_context, out, &length, in, kPrivateKeyBlockSize) == 1 &&
        length == kPrivateKeyBlockSize) {
      return true;
    }
    ERR_clear_error();
    return false;
  }

 private:
  EVP_PKEY_CTX* m_context;
  std::mutex& m_lock;
  const unsigned char* m_modulus;  // big-endian, kPrivateKeyBlockSize bytes
};

// A loaded module and its slots, released together (the login and session with them).
struct TokenModule {
  PKCS11_CTX* context = nullptr;
  bool loaded = false;
  PKCS11_SLOT* slots = nullptr;
  unsigned slotCount = 0;
  TokenModule() = default;
  TokenModule(const TokenModule&) = delete;
  TokenModule& operator=(const TokenModule&) = delete;
  ~TokenModule() {
    if (slots != nullptr) PKCS11_release_all_slots(context, slots, slotCount);
    if (loaded) PKCS11_CTX_unload(context);
    if (context != nullptr) PKCS11_CTX_free(context);
  }
};

class CTokenPrivateKey : public CPrivateKey {
 public:
  CTokenPrivateKey(std::unique_ptr<TokenModule> module, EVP_PKEY* key, std::string fingerprint,
                   const unsigned char* modulus)
      : m_module(std::move(module)), m_key(key), m_fingerprint(std::move(fingerprint)) {
    std::memcpy(m_modulus, modulus, sizeof m_modulus);
  }
  ~CTokenPrivateKey() override { EVP_PKEY_free(m_key); }
  CTokenPrivateKey(const CTokenPrivateKey&) = delete;
  CTokenPrivateKey& operator=(const CTokenPrivateKey&) = delete;

  std::unique_ptr<CBlockOpener> NewBlockOpener() const override {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(m_key, nullptr);
    if (context == nullptr || EVP_PKEY_decrypt_init(context) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context, RSA_NO_PADDING) != 1) {
      EVP_PKEY_CTX_free(context);
      ERR_clear_error();
      return nullptr;
    }
    return std::make_unique<CTokenBlockOpener>(context, m_lock, m_modulus);
  }

  const std::string& Fingerprint() const override { return m_fingerprint; }

 private:
  std::unique_ptr<TokenModule> m_module;  // outlives m_key
  EVP_PKEY* m_key;
  std::string m_fingerprint;
  unsigned char m_modulus[kPrivateKeyBlockSize];
  mutable std::mutex m_lock;
};

bool Matches(const std::string* wanted, const char* value) {
  return wanted == nullptr || (value != nullptr && *wanted == value);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// What names the token in uri, for messages: its label, or "the token" alone.
std::string TokenName(const TokenKeyUri& uri) {
  return uri.token.has ? "token " + Quoted(uri.token.value) : "any token of the module";
}

std::string ObjectName(const TokenKeyUri& uri) {
  std::string name = "no private key";
  if (uri.object.has) name += " labelled " + Quoted(uri.object.value);
  if (uri.id.has) name += std::string(uri.object.has ? " and" : "") + " with the id given";
  return name;
}

const std::string* Wanted(const TokenUriValue& value) { return value.has ? &value.value : nullptr; }

PKCS11_SLOT* FindTokenSlot(PKCS11_SLOT* slots, unsigned count, const TokenKeyUri& uri) {
  for (unsigned i = 0; i < count; ++i) {
    const PKCS11_TOKEN* token = slots[i].token;
    if (token == nullptr || !token->initialized) continue;
    if (Matches(Wanted(uri.token), token->label) && Matches(Wanted(uri.serial), token->serialnr) &&
        Matches(Wanted(uri.manufacturer), token->manufacturer) &&
        Matches(Wanted(uri.model), token->model)) {
      return &slots[i];
    }
  }
  return nullptr;
}

// The reason of the last libp11 error when it is a PKCS#11 return value, else 0.
unsigned long LastTokenReturnValue() {
  const unsigned long error = ERR_peek_last_error();
  const bool fromToken = ERR_GET_LIB(error) == ERR_get_CKR_code();
  ERR_clear_error();
  return fromToken ? static_cast<unsigned long>(ERR_GET_REASON(error)) : 0;
}

std::string HexOf(unsigned long value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%lX", value);
  return text;
}

// The modulus of key's public half, big-endian in kPrivateKeyBlockSize bytes; false when it
// cannot be read or is longer. Through the public half's DER: the token key's own object
// answers only the legacy interface.
bool ReadModulus(EVP_PKEY* key, unsigned char (&modulus)[kPrivateKeyBlockSize]) {
  unsigned char* der = nullptr;
  const int length = i2d_PUBKEY(key, &der);
  const unsigned char* cursor = der;
  EVP_PKEY* publicHalf = length > 0 ? d2i_PUBKEY(nullptr, &cursor, length) : nullptr;
  BIGNUM* n = nullptr;
  const bool read = publicHalf != nullptr &&
                    EVP_PKEY_get_bn_param(publicHalf, OSSL_PKEY_PARAM_RSA_N, &n) == 1 &&
                    BN_bn2binpad(n, modulus, sizeof modulus) == sizeof modulus;
  BN_free(n);
  EVP_PKEY_free(publicHalf);
  OPENSSL_free(der);
  ERR_clear_error();
  return read;
}

}  // namespace

OpenStatus LoadTokenPrivateKey(const std::string& uriText, const std::string& modulePath,
                               std::unique_ptr<CPrivateKey>* key, std::string* cause) {
  TokenKeyUri uri;
  if (!ParseTokenKeyUri(uriText, &uri, cause)) return OpenStatus::kKeyUnreadable;
  // Wiped on every way out of here: a failed login and every refusal before it too.
  CTokenPin pin;
  if (!ReadTokenPin(uri, &pin, cause)) return OpenStatus::kKeyUnreadable;

  // Loaded here first for the loader's own reason; libp11's load then finds it loaded.
  if (dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) {
    const char* reason = dlerror();
    *cause = "the PKCS#11 module " + Quoted(modulePath) + " does not load" +
             (reason != nullptr ? std::string(": ") + reason : std::string());
    return OpenStatus::kKeyUnreadable;
  }
  auto module = std::make_unique<TokenModule>();
  module->context = PKCS11_CTX_new();
  module->loaded =
      module->context != nullptr && PKCS11_CTX_load(module->context, modulePath.c_str()) == 0;
  if (!module->loaded) {
    ERR_clear_error();
    *cause = "the PKCS#11 module " + Quoted(modulePath) + " does not load: not a PKCS#11 module";
    return OpenStatus::kKeyUnreadable;
  }
  if (PKCS11_enumerate_slots(module->context, &module->slots, &module->slotCount) != 0) {
    module->slots = nullptr;
    ERR_clear_error();
    *cause = "the PKCS#11 module " + Quoted(modulePath) + " lists no slots";
    return OpenStatus::kKeyUnreadable;
  }
  PKCS11_SLOT* slot = FindTokenSlot(module->slots, module->slotCount, uri);
  if (slot == nullptr) {
    *cause = "no " + TokenName(uri) + " in the PKCS#11 module";
    return OpenStatus::kKeyUnreadable;
  }
  const bool loggedIn = PKCS11_open_session(slot, 0) == 0 && PKCS11_login(slot, 0, pin.Text()) == 0;
  pin.Wipe();
  if (!loggedIn) {
    const unsigned long value = LastTokenReturnValue();
    *cause = value == kPinIncorrect ? "wrong PIN for the " + TokenName(uri)
             : value == kPinLocked
                 ? "the PIN of the " + TokenName(uri) + " is locked"
                 : "the " + TokenName(uri) + " refused the login (" + HexOf(value) + ")";
    return OpenStatus::kKeyUnreadable;
  }
  PKCS11_KEY* keys = nullptr;
  unsigned keyCount = 0;
  if (PKCS11_enumerate_keys(slot->token, &keys, &keyCount) != 0) {
    ERR_clear_error();
    keyCount = 0;
  }
  PKCS11_KEY* found = nullptr;
  for (unsigned i = 0; found == nullptr && i < keyCount; ++i) {
    const bool label =
        !uri.object.has || (keys[i].label != nullptr && uri.object.value == keys[i].label);
    const bool id =
        !uri.id.has || (keys[i].id_len == uri.id.value.size() &&
                        std::memcmp(keys[i].id, uri.id.value.data(), keys[i].id_len) == 0);
    if (label && id && keys[i].isPrivate) found = &keys[i];
  }
  if (found == nullptr) {
    *cause = ObjectName(uri) + " on the " + TokenName(uri);
    return OpenStatus::kKeyUnreadable;
  }
  if (PKCS11_get_key_type(found) != EVP_PKEY_RSA) {
    *cause = "the token's key is not an RSA key";
    return OpenStatus::kKeyNotRsa1024;
  }
  EVP_PKEY* privateKey = PKCS11_get_private_key(found);
  if (privateKey == nullptr) {
    ERR_clear_error();
    *cause = "the token's key cannot be used for decryption";
    return OpenStatus::kKeyUnreadable;
  }
  if (EVP_PKEY_get_bits(privateKey) != 1024) {
    *cause = "the token's key is an RSA key of " + std::to_string(EVP_PKEY_get_bits(privateKey)) +
             " bits, not 1024";
    EVP_PKEY_free(privateKey);
    return OpenStatus::kKeyNotRsa1024;
  }
  std::string fingerprint = FingerprintOfPublicHalf(privateKey);
  unsigned char modulus[kPrivateKeyBlockSize];
  if (fingerprint.empty() || !ReadModulus(privateKey, modulus)) {
    EVP_PKEY_free(privateKey);
    *cause = "the token's key has no readable public half";
    return OpenStatus::kKeyUnreadable;
  }
  *key = std::make_unique<CTokenPrivateKey>(std::move(module), privateKey, std::move(fingerprint),
                                            modulus);
  return OpenStatus::kOpened;
}
