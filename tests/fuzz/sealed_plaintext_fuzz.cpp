// Arbitrary plaintext sealed as the program seals (the development public key), opened with
// the private half, checked and compared: what was sealed opens to itself exactly when it
// is JSON as the program writes it, and every opened document passes the shared checks.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "activation/sealing.h"
#include "activation/sealing_keys.h"
#include "reader_fuzz.h"

namespace {

const char* DevelopmentKeySlot() {
  static const std::vector<char> slot = [] {
    const std::string pem = ReadFuzzFile(QUORVIN_DEV_PUBLIC_KEY);
    Check(pem.size() < kSealingKeySlotSize);
    std::vector<char> bytes(kSealingKeySlotSize, '\0');
    std::memcpy(bytes.data(), pem.data(), pem.size());
    return bytes;
  }();
  return slot.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Sealing takes a C text: the document ends at its first zero byte.
  const std::string document(reinterpret_cast<const char*>(data),
                             strnlen(reinterpret_cast<const char*>(data), size));
  std::vector<char> sealed(kSealedTextSize, '\0');
  SealDocumentWithKey(DevelopmentKeySlot(), document.c_str(), sealed.data());
  if (sealed[0] == '\0') {
    // Refused: nothing to seal, too long, or a block not below N, which a 1024-bit
    // modulus (top bit set) allows only for a block whose first byte has its top bit set.
    bool highBlock = false;
    for (std::size_t at = 0; at < document.size(); at += kSealBlockSize) {
      highBlock |= static_cast<unsigned char>(document[at]) >= 0x80;
    }
    Check(document.empty() || document.size() > kMaxSealedBlocks * kSealBlockSize || highBlock);
    return 0;
  }
  Check(std::strlen(sealed.data()) <= 9900);

  OpenedDocument opened;
  const OpenStatus status = OpenSealedText(sealed.data(), DevelopmentOpener(), &opened);
  // What opens is exactly what the strict reading takes; anything else is told apart, never
  // opened, and a text that begins as every document does is never a wrong key.
  OpenedDocument taken;
  const bool isDocument = TakeDocumentText(document, &taken);
  const bool opening = document.compare(0, std::strlen(kDocumentOpening), kDocumentOpening) == 0;
  Check(isDocument == (status == OpenStatus::kOpened));
  Check(isDocument || status == OpenStatus::kDamaged || status == OpenStatus::kForeignJson ||
        (status == OpenStatus::kWrongKey && !opening));
  if (!isDocument) {
    Check(opened.document.empty());
    CheckPrintable(opened.fault);
    return 0;
  }
  Check(opened.document == document && opened.root == taken.root);
  CheckOpenedDocument(opened);
  return 0;
}
