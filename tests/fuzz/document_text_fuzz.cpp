// Arbitrary document texts, as a file sealed elsewhere can hold them, straight to what
// reads an opened document: --check, --compare (with itself and with a machine's document,
// both ways) and the --json printer. No sealing in between, so texts that sealing refuses
// (longer than 58 blocks, a high byte at a block's start) are reached too.
#include <cstdint>
#include <string>
#include <vector>

#include "reader_fuzz.h"

namespace {

const OpenedDocument& MachineDocument() {
  static const OpenedDocument opened = [] {
    OpenedDocument document;
    Check(TakeDocumentText(ReadFuzzFile(QUORVIN_FIXTURES_DIR "/vectors/machine.json"), &document));
    return document;
  }();
  return opened;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  OpenedDocument opened;
  if (!TakeDocumentText(text, &opened)) {
    Check(opened.document.empty());
    return 0;
  }
  Check(opened.document == text && opened.root.isObject());
  CheckOpenedDocument(opened);
  for (const bool machineFirst : {false, true}) {
    std::vector<MemberComparison> members;
    CompareDocuments(machineFirst ? MachineDocument() : opened,
                     machineFirst ? opened : MachineDocument(), &members);
    for (const MemberComparison& member : members) CheckPrintable(FormatComparison(member));
  }
  return 0;
}
