#pragma once
// Reads an activation information file back with the private half of its sealing key.

#include <json/value.h>

#include <cstddef>
#include <string>
#include <vector>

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
  // Which of the openers opened it (kNoKey when none did), and, when it did not open, what
  // caused it for the message: for kDamaged the block that does not open.
  std::size_t keyIndex = kNoKey;
  std::string fault;
  static constexpr std::size_t kNoKey = static_cast<std::size_t>(-1);
};

// Every document this program writes begins with these bytes, all within the first block.
extern const char kDocumentOpening[];

// Decodes RFC 4648 Base64 (padding required, nothing else allowed); false on any other text.
bool DecodeBase64(const std::string& text, std::string* bytes);

// Parses the JSON text from begin to end as the reader does (nothing after the value, no
// comments kept); true only for an object, which is stored in *object.
bool ParseJsonObject(const char* begin, const char* end, Json::Value* object);

// Takes a document text as the opener does once the blocks are open and the zero fill is
// cut off: true, with opened filled, only for a JSON object.
bool TakeDocumentText(const std::string& document, OpenedDocument* opened);

// Opens sealedText (a file's whole content; line feeds and carriage returns at its end are
// ignored) with whichever of the openers (one per key, at least one) opens it; their order
// decides nothing. The first block is tried with each: the key that shows
// kDocumentOpening in it opens the rest, and a later block that does not open then gives
// kDamaged. A file that shows it with no key is opened in full with each key whose first
// block begins as a JSON object. Gives kOpened and fills opened (keyIndex included), or
// the first fault found (kWrongKey when no key opens it).
OpenStatus OpenSealedText(const std::string& sealedText, const std::vector<CBlockOpener*>& openers,
                          OpenedDocument* opened);

// The same with one opener.
OpenStatus OpenSealedText(const std::string& sealedText, CBlockOpener& opener,
                          OpenedDocument* opened);

// The same with privateKeyPem (a PEM private key text) parsed for this call; the text's own
// faults are reported before the key's.
OpenStatus OpenSealedText(const std::string& sealedText, const std::string& privateKeyPem,
                          OpenedDocument* opened);

// Reads a whole file as bytes; false when it cannot be opened or read, with *cause (when
// given) saying why: "no such file", "a folder, not a file", "not readable (permission
// denied)" or the system's words.
bool ReadWholeFile(const std::string& path, std::string* content, std::string* cause = nullptr);

// Reads a sealed file, never more than kMaxSealedFileSize + 1 bytes of it; "-" is standard
// input. Gives kOpened with the content, kFileUnreadable (with *cause as above), or
// kTooLarge (content then empty).
OpenStatus ReadSealedFile(const std::string& path, std::string* content,
                          std::string* cause = nullptr);

// Reads the sealed file and the key at the given paths and opens it; opened->fault says
// what caused a failure.
OpenStatus OpenSealedFile(const std::string& sealedPath, const std::string& keyPath,
                          OpenedDocument* opened);
