// Arbitrary file bytes through opening and checking, as an upload reaches the reader: the
// size limit, line endings, Base64, whole blocks, the private-key operation, the document.
#include <cstdint>
#include <string>

#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  OpenedDocument opened;
  const OpenStatus status = OpenSealedText(text, DevelopmentOpener(), &opened);
  if (size > kMaxSealedFileSize) Check(status == OpenStatus::kTooLarge);
  switch (status) {
    case OpenStatus::kOpened:
      Check(!opened.document.empty() && opened.root.isObject());
      CheckOpenedDocument(opened);
      break;
    case OpenStatus::kEmptyFile:
    case OpenStatus::kNotBase64:
    case OpenStatus::kNotWholeBlocks:
    case OpenStatus::kWrongKey:
    case OpenStatus::kTooLarge:
      Check(opened.document.empty());
      break;
    case OpenStatus::kDamaged:
    case OpenStatus::kForeignJson:
      // Only once the first block showed the key, naming a later block or the fault.
      Check(opened.document.empty() && opened.keyIndex == 0 && !opened.fault.empty());
      CheckPrintable(opened.fault);
      break;
    default:
      Check(false);  // no other outcome belongs to opening a text with a loaded key
  }
  return 0;
}
