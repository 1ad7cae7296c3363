#pragma once
// Reads an activation information file back with the private half of its sealing key.

#include <json/value.h>

#include <cstddef>
#include <string>
#include <vector>

#include "reader/inputs/input_file.h"
#include "reader/keys/private_key.h"
#include "reader/open_status.h"

// The largest file this program writes is 9,900 characters; anything over this limit is no
// activation information file and is refused before it is decoded.
constexpr std::size_t kMaxSealedFileSize = 16384;

struct OpenedDocument {
  std::string document;    // the sealed JSON text, without the zero fill of the last block
  Json::Value root;        // that text parsed: an object of strings
  std::string deviceInfo;  // the text of its "deviceInfo" member, if it has one
  bool hasDeviceInfo = false;
  // The object that text holds, parsed once for every command; null when the document
  // has no "deviceInfo".
  Json::Value deviceInfoObject;
  // Which of the openers opened it (kNoKey when none did), and, when it did not open, what
  // caused it for the message: for kDamaged the block that does not open.
  std::size_t keyIndex = kNoKey;
  std::string fault;
  static constexpr std::size_t kNoKey = static_cast<std::size_t>(-1);
};

// Every document this program writes begins with these bytes, all within the first block.
extern const char kDocumentOpening[];

// Takes a document text as the opener does once the blocks are open and the zero fill is
// cut off: true, with opened filled, only for the JSON this program writes (strict_json.h),
// whose "deviceInfo", when it has one, holds the text of such an object too. False with
// opened->fault naming what is wrong and where ("line 14, column 4: member \"macAddress\"
// appears twice", "deviceInfo, line 2, ...").
bool TakeDocumentText(const std::string& document, OpenedDocument* opened);

// Opens sealedText (a file's whole content; line feeds and carriage returns at its end are
// ignored) with whichever of the openers (one per key, at least one) opens it; their order
// decides nothing. The first block is tried with each: the key that shows
// kDocumentOpening in it opens the rest (failing that, the one whose first block opens to
// text rather than noise). The first later block that does not open, or opens to noise,
// gives kDamaged; a text cut short at a block's end names its last block. A text that is
// no document this program writes gives kForeignJson. Gives kOpened and fills opened
// (keyIndex included), or the first fault found (kWrongKey when no key opens it), with
// opened->fault saying what and where for kDamaged and kForeignJson.
OpenStatus OpenSealedText(const std::string& sealedText, const std::vector<CBlockOpener*>& openers,
                          OpenedDocument* opened);

// The faults a file's text has whatever the key (size, Base64, whole blocks): kOpened with
// its blocks in *sealed, or kTooLarge, kEmptyFile, kNotBase64 or kNotWholeBlocks.
OpenStatus DecodeSealedText(const std::string& sealedText, std::string* sealed);

// Reads a sealed file, never more than kMaxSealedFileSize + 1 bytes of it; "-" is standard
// input. It is opened by OpenInputFile (input_file.h): only a regular file is read, and a
// symbolic link is followed only with followLinks. Gives kOpened with the content,
// kFileUnreadable (with *cause as there), or kTooLarge (content then empty).
OpenStatus ReadSealedFile(const std::string& path, std::string* content,
                          std::string* cause = nullptr, bool followLinks = true);

// The same for a sealed file already opened.
OpenStatus ReadSealedInput(CInputFile& file, std::string* content, std::string* cause = nullptr);

// A PEM key is a few kilobytes at most; anything longer is no key file.
constexpr std::size_t kMaxKeyFileSize = 65536;

// Reads a key file (a regular file or a pipe; "-" is standard input), never more than
// kMaxKeyFileSize + 1 bytes of it; false with *cause saying why.
bool ReadKeyFile(const std::string& path, std::string* pem, std::string* cause);
