#include "tools/quorvin-open/opener.h"

#include <json/reader.h>

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The plaintext is the document and then zero bytes up to the end of its last block; with a
// wrong key the zeros are not where they belong, or what is left is not a JSON object.
bool ExtractDocument(const std::string& plain, OpenedDocument* opened) {
  const std::size_t end = plain.find('\0');
  const std::size_t length = end == std::string::npos ? plain.size() : end;
  if (length + kPrivateKeyBlockSize <= plain.size()) return false;
  if (plain.find_first_not_of('\0', length) != std::string::npos) return false;

  Json::Value root;
  if (!ParseJsonObject(plain.data(), plain.data() + length, &root)) return false;
  opened->document.assign(plain, 0, length);
  // Looked up through a const reference: the non-const operator[] would add the member.
  const Json::Value& info = static_cast<const Json::Value&>(root)["deviceInfo"];
  opened->hasDeviceInfo = info.isString();
  if (opened->hasDeviceInfo) {
    opened->deviceInfo = info.asString();
    // Left null when the text holds no object.
    const char* text = opened->deviceInfo.data();
    ParseJsonObject(text, text + opened->deviceInfo.size(), &opened->deviceInfoObject);
  }
  opened->root = std::move(root);
  return true;
}

// The faults a file has whatever the key: size, Base64, whole blocks.
OpenStatus DecodeSealedText(const std::string& sealedText, std::string* sealed) {
  if (sealedText.size() > kMaxSealedFileSize) return OpenStatus::kTooLarge;
  // Editors and upload forms add line endings; they are no part of the Base64 text.
  std::size_t length = sealedText.find_last_not_of("\r\n");
  length = length == std::string::npos ? 0 : length + 1;
  if (length == 0) return OpenStatus::kEmptyFile;
  if (!DecodeBase64(sealedText.substr(0, length), sealed)) return OpenStatus::kNotBase64;
  if (sealed->size() % kPrivateKeyBlockSize != 0) return OpenStatus::kNotWholeBlocks;
  return OpenStatus::kOpened;
}

OpenStatus OpenDecoded(const std::string& sealed, CBlockOpener& opener, OpenedDocument* opened) {
  std::string plain(sealed.size(), '\0');
  for (std::size_t offset = 0; offset < sealed.size(); offset += kPrivateKeyBlockSize) {
    // A block not below this key's modulus cannot come from its public half.
    if (!opener.OpenBlock(reinterpret_cast<const unsigned char*>(sealed.data() + offset),
                          reinterpret_cast<unsigned char*>(&plain[offset]))) {
      return OpenStatus::kWrongKey;
    }
  }
  return ExtractDocument(plain, opened) ? OpenStatus::kOpened : OpenStatus::kWrongKey;
}

}  // namespace

const char* DescribeOpenStatus(OpenStatus status) {
  switch (status) {
    case OpenStatus::kOpened:
      return "opened";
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
    case OpenStatus::kCheckFailed:
      return "the document is not one this program writes";
    case OpenStatus::kDevicesDiffer:
      return "the two files describe different machines";
    case OpenStatus::kTooLarge:
      return "the sealed file is over 16,384 bytes, more than any activation information file";
    case OpenStatus::kSomeNotOpened:
      return "not every file opened";
    case OpenStatus::kFirstAddressChanged:
      return "the first address changed, the device address did not";
    case OpenStatus::kDeviceAddressChanged:
      return "the device address changed, the disks and the processor did not";
    case OpenStatus::kWrongCommandLine:
      return "wrong command line";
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

bool ParseJsonObject(const char* begin, const char* end, Json::Value* object) {
  // Made once: its settings are a Json::Value of their own, costly next to a small document.
  // newCharReader only reads them, so threads may share the builder.
  static const Json::CharReaderBuilder builder = [] {
    Json::CharReaderBuilder settings;
    settings["failIfExtra"] = true;
    settings["collectComments"] = false;
    return settings;
  }();
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  if (!reader->parse(begin, end, &value, &errors) || !value.isObject()) return false;
  *object = std::move(value);
  return true;
}

OpenStatus OpenSealedText(const std::string& sealedText, CBlockOpener& opener,
                          OpenedDocument* opened) {
  std::string sealed;
  const OpenStatus decoded = DecodeSealedText(sealedText, &sealed);
  if (decoded != OpenStatus::kOpened) return decoded;
  return OpenDecoded(sealed, opener, opened);
}

OpenStatus OpenSealedText(const std::string& sealedText, const std::string& privateKeyPem,
                          OpenedDocument* opened) {
  std::string sealed;
  const OpenStatus decoded = DecodeSealedText(sealedText, &sealed);
  if (decoded != OpenStatus::kOpened) return decoded;
  std::unique_ptr<CPrivateKey> key;
  const OpenStatus loaded = LoadPrivateKey(privateKeyPem, &key);
  if (loaded != OpenStatus::kOpened) return loaded;
  const std::unique_ptr<CBlockOpener> opener = key->NewBlockOpener();
  if (opener == nullptr) return OpenStatus::kKeyUnreadable;
  return OpenDecoded(sealed, *opener, opened);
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

OpenStatus ReadSealedFile(const std::string& path, std::string* content) {
  content->clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return OpenStatus::kFileUnreadable;
  // Straight into one buffer, no stdio buffer between; one byte past the limit tells a file
  // at the limit from a longer one.
  std::setvbuf(file, nullptr, _IONBF, 0);
  const std::unique_ptr<char[]> buffer(new char[kMaxSealedFileSize + 1]);
  std::size_t length = 0;
  while (length <= kMaxSealedFileSize && !std::feof(file) && !std::ferror(file)) {
    length += std::fread(buffer.get() + length, 1, kMaxSealedFileSize + 1 - length, file);
  }
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  if (!ok) return OpenStatus::kFileUnreadable;
  if (length > kMaxSealedFileSize) return OpenStatus::kTooLarge;
  content->assign(buffer.get(), length);
  return OpenStatus::kOpened;
}

OpenStatus OpenSealedFile(const std::string& sealedPath, const std::string& keyPath,
                          OpenedDocument* opened) {
  std::string sealedText;
  const OpenStatus read = ReadSealedFile(sealedPath, &sealedText);
  if (read != OpenStatus::kOpened) return read;
  std::string pem;
  if (!ReadWholeFile(keyPath, &pem)) return OpenStatus::kKeyUnreadable;
  return OpenSealedText(sealedText, pem, opened);
}
