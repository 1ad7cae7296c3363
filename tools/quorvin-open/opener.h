#pragma once
// Reads an activation information file back with the private half of its sealing key.

#include <json/value.h>

#include <cstddef>
#include <string>

#include "tools/quorvin-open/open_status.h"
#include "tools/quorvin-open/private_key.h"

// The largest file this program writes is 9,900 characters; anything over this limit is no
// activation information file and is refused before it is decoded.
constexpr std::size_t kMaxSealedFileSize = 16384;

struct OpenedDocument {
  std::string document;    // the sealed JSON text, without the zero fill of the last block
  Json::Value root;        // that text parsed: always an object
  std::string deviceInfo;  // the text of its "deviceInfo" string member, if it has one
  bool hasDeviceInfo = false;
  // The object that text holds, parsed once for every command; null when the document
  // has no such string or the string holds no JSON object.
  Json::Value deviceInfoObject;
};

// Decodes RFC 4648 Base64 (padding required, nothing else allowed); false on any other text.
bool DecodeBase64(const std::string& text, std::string* bytes);

// Parses the JSON text from begin to end as the reader does (nothing after the value, no
// comments kept); true only for an object, which is stored in *object.
bool ParseJsonObject(const char* begin, const char* end, Json::Value* object);

// Opens sealedText (a file's whole content; line feeds and carriage returns at its end are
// ignored) with the block opener. Gives kOpened and fills opened, or the first fault found.
OpenStatus OpenSealedText(const std::string& sealedText, CBlockOpener& opener,
                          OpenedDocument* opened);

// The same with privateKeyPem (a PEM private key text) parsed for this call; the text's own
// faults are reported before the key's.
OpenStatus OpenSealedText(const std::string& sealedText, const std::string& privateKeyPem,
                          OpenedDocument* opened);

// Reads a whole file as bytes; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string* content);

// Reads a sealed file, never more than kMaxSealedFileSize + 1 bytes of it. Gives kOpened
// with the content, kFileUnreadable, or kTooLarge (content then empty).
OpenStatus ReadSealedFile(const std::string& path, std::string* content);

// Reads the sealed file and the key at the given paths and opens it.
OpenStatus OpenSealedFile(const std::string& sealedPath, const std::string& keyPath,
                          OpenedDocument* opened);
