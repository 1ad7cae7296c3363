#include "reader/opener.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "activation/base64.h"
#include "activation/document.h"
#include "reader/document/strict_json.h"

const char kDocumentOpening[] = "{\n   \"assistantVersion\" : \"";

namespace {

OpenStatus Damaged(std::size_t block, std::size_t blocks, OpenedDocument* opened) {
  opened->fault =
      "block " + std::to_string(block + 1) + " of " + std::to_string(blocks) + " does not open";
  return OpenStatus::kDamaged;
}

// One object's text read as a document's: the shape this program writes, checked without
// recursion, then parsed. False with *fault naming what is wrong and where, and *endedEarly
// when the text ends before its object does.
bool ReadFlatObject(const std::string& text, Json::Value* object, std::string* fault,
                    bool* endedEarly) {
  JsonFault found;
  if (!ScanFlatObject(text, &found)) {
    *fault = DescribeTextPosition(text, found.offset) + ": " + found.what;
    *endedEarly = found.atEnd;
    return false;
  }
  std::string errors;
  if (!ParseStrictJson(text.data(), text.data() + text.size(), object, &errors) ||
      !object->isObject()) {
    // Not reached by any text the scan takes; said plainly should jsoncpp ever differ.
    for (char& c : errors) c = c == '\n' ? ' ' : c;
    *fault = "jsoncpp does not read it: " + errors;
    *endedEarly = false;
    return false;
  }
  return true;
}

bool TakeDocument(const std::string& document, OpenedDocument* opened, bool* endedEarly) {
  Json::Value root;
  std::string fault;
  if (!ReadFlatObject(document, &root, &fault, endedEarly)) {
    opened->fault = fault;
    return false;
  }
  const char* const name = kOuterMemberNames[kOuterDeviceInfo];
  const Json::Value* info = root.find(name, name + std::strlen(name));
  Json::Value infoObject;
  if (info != nullptr) {
    // A string: the scan takes no other value.
    const std::string text = info->asString();
    bool innerEndedEarly = false;
    if (!ReadFlatObject(text, &infoObject, &fault, &innerEndedEarly)) {
      opened->fault = std::string(name) + ", " + fault;
      *endedEarly = false;
      return false;
    }
    opened->deviceInfo = text;
  }
  opened->hasDeviceInfo = info != nullptr;
  opened->deviceInfoObject = std::move(infoObject);
  opened->document = document;
  opened->root = std::move(root);
  opened->fault.clear();
  return true;
}

// Bytes no document holds: those from 0x01 to 0x1F but the blanks JSON allows between
// tokens (tab, line feed, carriage return); JSON escapes them inside strings. A block
// changed after sealing opens to 128 random bytes, some 14 of them such bytes and some 64
// from 0x80 up. Text holds none, a code page's text as many high bytes as it likes. So a
// block is noise with four such bytes, or with one beside 32 high ones: a random block
// escapes both in about one case in three million (none of the 14 expected), and text,
// even foreign text in a code page, is never taken for noise while it holds no raw control
// byte. Zero bytes are not counted: a fill sealed inside the text is no sign of damage, and
// the text is refused for it anyway. end is where the zero fill begins.
struct NoiseCount {
  std::size_t controls = 0;
  std::size_t zeros = 0;
  std::size_t high = 0;
  bool Noise() const { return controls >= 4 || (controls >= 1 && high >= 32); }
};

NoiseCount CountNoise(const std::string& plain, std::size_t block, std::size_t end) {
  NoiseCount count;
  const std::size_t stop = std::min(end, (block + 1) * kPrivateKeyBlockSize);
  for (std::size_t at = block * kPrivateKeyBlockSize; at < stop; ++at) {
    const unsigned char c = static_cast<unsigned char>(plain[at]);
    count.controls += c != 0 && c < 0x20 && c != '\t' && c != '\n' && c != '\r';
    count.zeros += c == 0;
    count.high += c >= 0x80;
  }
  return count;
}

bool IsNoise(const std::string& plain, std::size_t block, std::size_t end) {
  return CountNoise(plain, block, end).Noise();
}

// A first block that opened to text, not noise: a wrong key's gives noise. Judged more
// strictly than later blocks, since it alone chooses the key: fewer than four control
// bytes, zero bytes among them (a block of zeros opens to zeros with any key), and fewer
// than 32 high ones unless the text begins as an object.
bool FirstBlockIsText(const std::string& plain, std::size_t end) {
  const NoiseCount count = CountNoise(plain, 0, end);
  const std::size_t first = plain.find_first_not_of(" \t\r\n");
  return count.controls + count.zeros < 4 &&
         (count.high < 32 || (first < kPrivateKeyBlockSize && plain[first] == '{'));
}

// Where the zero fill of plain begins: after its last byte that is not zero.
std::size_t FillStart(const std::string& plain) {
  const std::size_t last = plain.find_last_not_of('\0');
  return last == std::string::npos ? 0 : last + 1;
}

// The plaintext of a file that is this key's (its first block says so), every block open:
// the document, the first block that was changed after sealing, a text cut short after a
// block, or a text that is not the JSON this program writes. Only a block that opened to
// noise is named as one that does not open; text, however foreign (a code page's bytes, a
// zero byte, which this program never seals), is refused for what it is.
OpenStatus ReadPlaintext(const std::string& plain, OpenedDocument* opened) {
  const std::size_t blocks = plain.size() / kPrivateKeyBlockSize;
  const std::size_t end = FillStart(plain);
  // The fill is the last block's, fewer than 128 zero bytes.
  if (plain.size() - end >= kPrivateKeyBlockSize) {
    return Damaged(end / kPrivateKeyBlockSize, blocks, opened);
  }
  bool endedEarly = false;
  if (TakeDocument(plain.substr(0, end), opened, &endedEarly)) return OpenStatus::kOpened;
  for (std::size_t block = 1; block < blocks; ++block) {
    if (IsNoise(plain, block, end)) return Damaged(block, blocks, opened);
  }
  // A text that stops inside its object with no fill after it lacks the blocks that held
  // its end; one that stops before a fill was sealed so.
  if (endedEarly && end == plain.size()) {
    opened->fault = "the text stops at the end of block " + std::to_string(blocks) + " of " +
                    std::to_string(blocks) + ", inside its object";
    return OpenStatus::kDamaged;
  }
  return OpenStatus::kForeignJson;
}

bool OpenBlockAt(CBlockOpener& opener, const std::string& sealed, std::size_t block,
                 std::string* plain) {
  const std::size_t offset = block * kPrivateKeyBlockSize;
  return opener.OpenBlock(reinterpret_cast<const unsigned char*>(sealed.data() + offset),
                          reinterpret_cast<unsigned char*>(&(*plain)[offset]));
}

// Opens every block after the first (already in plain) with opener; false at a block not
// below this key's modulus, which cannot come from its public half.
bool OpenLaterBlocks(CBlockOpener& opener, const std::string& sealed, std::string* plain,
                     std::size_t* failed) {
  const std::size_t blocks = sealed.size() / kPrivateKeyBlockSize;
  if (blocks <= 1) return true;
  // In one go: the key holder's stand-in sends them as one message.
  const std::size_t opened = opener.OpenBlocks(
      reinterpret_cast<const unsigned char*>(sealed.data() + kPrivateKeyBlockSize),
      reinterpret_cast<unsigned char*>(&(*plain)[kPrivateKeyBlockSize]), blocks - 1);
  *failed = 1 + opened;
  return opened == blocks - 1;
}

OpenStatus OpenDecoded(const std::string& sealed, const std::vector<CBlockOpener*>& openers,
                       OpenedDocument* opened) {
  const std::size_t blocks = sealed.size() / kPrivateKeyBlockSize;
  const std::size_t openingLength = std::strlen(kDocumentOpening);
  std::vector<std::string> firstBlocks(openers.size());
  std::vector<bool> firstOpened(openers.size(), false);
  // A lone key held by the key holder opens the whole file in one message: what a wrong
  // key's file costs is then the blocks of a file, as the key's own files cost.
  std::size_t wholeOpened = 0;
  const bool whole = openers.size() == 1 && openers[0]->PrefersWholeFiles();
  const auto openLater = [&](std::size_t k, std::string* plain, std::size_t* failed) {
    if (!whole) return OpenLaterBlocks(*openers[k], sealed, plain, failed);
    *failed = wholeOpened;
    return wholeOpened == blocks;
  };
  for (std::size_t k = 0; k < openers.size(); ++k) {
    std::string& plain = firstBlocks[k];
    plain.assign(sealed.size(), '\0');
    if (whole) {
      wholeOpened = openers[0]->OpenBlocks(reinterpret_cast<const unsigned char*>(sealed.data()),
                                           reinterpret_cast<unsigned char*>(&plain[0]), blocks);
      firstOpened[k] = wholeOpened > 0;
    } else {
      firstOpened[k] = OpenBlockAt(*openers[k], sealed, 0, &plain);
    }
    // A wrong key gives 128 bytes of noise: 27 of them matching is out of reach.
    if (!firstOpened[k] || plain.compare(0, openingLength, kDocumentOpening) != 0) continue;
    // This key's file, whatever happens to the rest of it.
    opened->keyIndex = k;
    std::size_t failed = 0;
    if (!openLater(k, &plain, &failed)) return Damaged(failed, blocks, opened);
    return ReadPlaintext(plain, opened);
  }
  // Not a document as this program begins them: the key whose first block opens to text
  // rather than noise is the file's (a wrong key gives noise).
  for (std::size_t k = 0; k < openers.size(); ++k) {
    std::string& plain = firstBlocks[k];
    const std::size_t end = blocks == 1 ? FillStart(plain) : plain.size();
    if (!firstOpened[k] || !FirstBlockIsText(plain, end)) continue;
    opened->keyIndex = k;
    std::size_t failed = 0;
    if (!openLater(k, &plain, &failed)) return Damaged(failed, blocks, opened);
    return ReadPlaintext(plain, opened);
  }
  return OpenStatus::kWrongKey;
}

}  // namespace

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

bool TakeDocumentText(const std::string& document, OpenedDocument* opened) {
  bool endedEarly = false;
  return TakeDocument(document, opened, &endedEarly);
}

OpenStatus OpenSealedText(const std::string& sealedText, const std::vector<CBlockOpener*>& openers,
                          OpenedDocument* opened) {
  std::string sealed;
  const OpenStatus decoded = DecodeSealedText(sealedText, &sealed);
  if (decoded != OpenStatus::kOpened) return decoded;
  return OpenDecoded(sealed, openers, opened);
}

OpenStatus ReadSealedInput(CInputFile& file, std::string* content, std::string* cause) {
  std::string why;
  const OpenStatus status = ReadBounded(file, kMaxSealedFileSize, content, &why);
  if (cause != nullptr) *cause = why;
  return status;
}

OpenStatus ReadSealedFile(const std::string& path, std::string* content, std::string* cause,
                          bool followLinks) {
  content->clear();
  CInputFile file;
  std::string why;
  if (!OpenInputFile(path, InputKind::kSealedFile, followLinks, &file, &why)) {
    if (cause != nullptr) *cause = why;
    return OpenStatus::kFileUnreadable;
  }
  return ReadSealedInput(file, content, cause);
}

bool ReadKeyFile(const std::string& path, std::string* pem, std::string* cause) {
  CInputFile file;
  if (!OpenInputFile(path, InputKind::kKeyOrList, true, &file, cause)) return false;
  const OpenStatus status = ReadBounded(file, kMaxKeyFileSize, pem, cause);
  if (status == OpenStatus::kTooLarge) *cause = "over 65,536 bytes, more than any key file";
  return status == OpenStatus::kOpened;
}
