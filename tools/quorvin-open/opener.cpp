#include "tools/quorvin-open/opener.h"

#include <json/json.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/rsa.h>

#include <cstdio>
#include <memory>

namespace {

constexpr std::size_t kBlockSize = 128;

int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Owns the key container and the random generator that blinds the private-key operation.
class CPrivateKey {
 public:
  CPrivateKey() {
    mbedtls_pk_init(&m_pk);
    mbedtls_entropy_init(&m_entropy);
    mbedtls_ctr_drbg_init(&m_drbg);
  }
  ~CPrivateKey() {
    mbedtls_ctr_drbg_free(&m_drbg);
    mbedtls_entropy_free(&m_entropy);
    mbedtls_pk_free(&m_pk);
  }
  CPrivateKey(const CPrivateKey&) = delete;
  CPrivateKey& operator=(const CPrivateKey&) = delete;

  OpenStatus Load(const std::string& pem) {
    // The PEM parser wants the terminating zero counted in the length.
    if (mbedtls_pk_parse_key(&m_pk, reinterpret_cast<const unsigned char*>(pem.c_str()),
                             pem.size() + 1, nullptr, 0) != 0) {
      return OpenStatus::kKeyUnreadable;
    }
    if (mbedtls_pk_get_type(&m_pk) != MBEDTLS_PK_RSA || mbedtls_pk_get_bitlen(&m_pk) != 1024) {
      return OpenStatus::kKeyNotRsa1024;
    }
    static const unsigned char kPersonal[] = "quorvin-open";
    if (mbedtls_ctr_drbg_seed(&m_drbg, mbedtls_entropy_func, &m_entropy, kPersonal,
                              sizeof kPersonal - 1) != 0) {
      return OpenStatus::kKeyUnreadable;
    }
    return OpenStatus::kOpened;
  }

  bool OpenBlock(const unsigned char* in, unsigned char* out) {
    return mbedtls_rsa_private(mbedtls_pk_rsa(m_pk), mbedtls_ctr_drbg_random, &m_drbg, in, out) ==
           0;
  }

 private:
  mbedtls_pk_context m_pk;
  mbedtls_entropy_context m_entropy;
  mbedtls_ctr_drbg_context m_drbg;
};

// The plaintext is the document and then zero bytes up to the end of its last block; with a
// wrong key the zeros are not where they belong, or what is left is not a JSON object.
bool ExtractDocument(const std::string& plain, OpenedDocument* opened) {
  const std::size_t end = plain.find('\0');
  const std::size_t length = end == std::string::npos ? plain.size() : end;
  if (length + kBlockSize <= plain.size()) return false;
  if (plain.find_first_not_of('\0', length) != std::string::npos) return false;

  Json::CharReaderBuilder builder;
  builder["failIfExtra"] = true;
  builder["collectComments"] = false;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  if (!reader->parse(plain.data(), plain.data() + length, &root, &errors) || !root.isObject()) {
    return false;
  }
  opened->document.assign(plain, 0, length);
  const Json::Value& info = root["deviceInfo"];
  opened->hasDeviceInfo = info.isString();
  if (opened->hasDeviceInfo) opened->deviceInfo = info.asString();
  return true;
}

}  // namespace

const char* DescribeOpenStatus(OpenStatus status) {
  switch (status) {
    case OpenStatus::kOpened:
      return "opened";
    case OpenStatus::kUsage:
      return "usage: quorvin-open --key PRIVATE.pem [--device-info] FILE";
    case OpenStatus::kFileUnreadable:
      return "cannot read the sealed file";
    case OpenStatus::kEmptyFile:
      return "the sealed file is empty: nothing was sealed";
    case OpenStatus::kNotBase64:
      return "the sealed file is not Base64 text";
    case OpenStatus::kNotWholeBlocks:
      return "the sealed data is not a whole number of 128-byte blocks";
    case OpenStatus::kKeyUnreadable:
      return "cannot read or parse the private key";
    case OpenStatus::kKeyNotRsa1024:
      return "the private key is not a 1024-bit RSA key";
    case OpenStatus::kWrongKey:
      return "wrong key: the opened data is not a JSON object";
    case OpenStatus::kNoDeviceInfo:
      return "the document has no \"deviceInfo\" string";
    case OpenStatus::kOutputFailed:
      return "cannot write the output";
  }
  return "unknown failure";
}

bool DecodeBase64(const std::string& text, std::string* bytes) {
  if (text.size() % 4 != 0) return false;
  bytes->clear();
  bytes->reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int padding = 0;
    if (last && text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
    uint32_t bits = 0;
    for (int j = 0; j < 4; ++j) {
      const int value = j >= 4 - padding ? 0 : Base64Value(static_cast<unsigned char>(text[i + j]));
      if (value < 0) return false;
      bits = bits << 6 | static_cast<uint32_t>(value);
    }
    // Bits that padding drops must be zero, or the text is not what an encoder writes.
    if ((padding == 1 && (bits & 0xff) != 0) || (padding == 2 && (bits & 0xffff) != 0)) {
      return false;
    }
    bytes->push_back(static_cast<char>(bits >> 16));
    if (padding < 2) bytes->push_back(static_cast<char>(bits >> 8));
    if (padding < 1) bytes->push_back(static_cast<char>(bits));
  }
  return true;
}

OpenStatus OpenSealedText(const std::string& sealedText, const std::string& privateKeyPem,
                          OpenedDocument* opened) {
  if (sealedText.empty()) return OpenStatus::kEmptyFile;
  std::string sealed;
  if (!DecodeBase64(sealedText, &sealed)) return OpenStatus::kNotBase64;
  if (sealed.size() % kBlockSize != 0) return OpenStatus::kNotWholeBlocks;

  CPrivateKey key;
  const OpenStatus loaded = key.Load(privateKeyPem);
  if (loaded != OpenStatus::kOpened) return loaded;

  std::string plain(sealed.size(), '\0');
  for (std::size_t offset = 0; offset < sealed.size(); offset += kBlockSize) {
    // A block not below this key's modulus cannot come from its public half.
    if (!key.OpenBlock(reinterpret_cast<const unsigned char*>(sealed.data() + offset),
                       reinterpret_cast<unsigned char*>(&plain[offset]))) {
      return OpenStatus::kWrongKey;
    }
  }
  return ExtractDocument(plain, opened) ? OpenStatus::kOpened : OpenStatus::kWrongKey;
}

bool ReadWholeFile(const std::string& path, std::string* content) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  content->clear();
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content->append(buffer, got);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

OpenStatus OpenSealedFile(const std::string& sealedPath, const std::string& keyPath,
                          OpenedDocument* opened) {
  std::string sealedText;
  if (!ReadWholeFile(sealedPath, &sealedText)) return OpenStatus::kFileUnreadable;
  std::string pem;
  if (!ReadWholeFile(keyPath, &pem)) return OpenStatus::kKeyUnreadable;
  return OpenSealedText(sealedText, pem, opened);
}
