#pragma once
// Reads an activation information file back with the private half of its sealing key.

#include <string>

// Outcome of opening; the values are also quorvin-open's exit codes.
enum class OpenStatus {
  kOpened = 0,
  kUsage = 1,
  kFileUnreadable = 2,
  kEmptyFile = 3,
  kNotBase64 = 4,
  kNotWholeBlocks = 5,
  kKeyUnreadable = 6,
  kKeyNotRsa1024 = 7,
  kWrongKey = 8,
  kNoDeviceInfo = 9,
  kOutputFailed = 10,
};

struct OpenedDocument {
  std::string document;    // the sealed JSON text, without the zero fill of the last block
  std::string deviceInfo;  // the text of its "deviceInfo" string member, if it has one
  bool hasDeviceInfo = false;
};

// A one-line description of status, without a line ending.
const char* DescribeOpenStatus(OpenStatus status);

// Decodes RFC 4648 Base64 (padding required, nothing else allowed); false on any other text.
bool DecodeBase64(const std::string& text, std::string* bytes);

// Opens sealedText (a file's whole content) with privateKeyPem (a PEM private key text).
// Gives kOpened and fills opened, or the first fault found.
OpenStatus OpenSealedText(const std::string& sealedText, const std::string& privateKeyPem,
                          OpenedDocument* opened);

// Reads a whole file as bytes; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string* content);

// Reads the key and the sealed file at the given paths and opens it.
OpenStatus OpenSealedFile(const std::string& sealedPath, const std::string& keyPath,
                          OpenedDocument* opened);
