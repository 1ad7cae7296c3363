#include "activation/pipeline.h"

#include <cstring>

#include "activation/fingerprint.h"
#include "activation/mac_address.h"
#include "activation/sealing.h"
#include "device/device_readers.h"

namespace {

GenerationOutcome Report(GenerationOutcome outcome, MessageSink& sink) {
  sink.ShowMessage(outcome, OutcomeMessage(outcome));
  return outcome;
}

bool FitsNarrowPath(const char* text) { return strnlen(text, kNarrowPathSize) < kNarrowPathSize; }

}  // namespace

GenerationOutcome GenerateActivationFile(const char* narrowPath, CGenerationPlatform& platform,
                                         MessageSink& sink) {
  if (!FitsNarrowPath(narrowPath)) return Report(GenerationOutcome::kPathTooLong, sink);

  char firstAddress[kMacAddressTextSize] = {};
  char deviceAddress[kMacAddressTextSize] = {};
  platform.GetFirstMacAddress(firstAddress);
  platform.GetDeviceMacAddress(deviceAddress);
  // The device address is tested first; one message whichever fails.
  if (!IsValidMacAddress(deviceAddress) || !IsValidMacAddress(firstAddress)) {
    return Report(GenerationOutcome::kInvalidDevice, sink);
  }

  char firstFingerprint[kFingerprintTextSize] = {};
  char deviceFingerprint[kFingerprintTextSize] = {};
  ComputeFingerprint(firstAddress, static_cast<uint32_t>(std::strlen(firstAddress)),
                     firstFingerprint);
  ComputeFingerprint(deviceAddress, static_cast<uint32_t>(std::strlen(deviceAddress)),
                     deviceFingerprint);

  const std::string document =
      BuildActivationDocument(platform.FactReaders(), "windows_x64", "Lumetra", deviceAddress,
                              deviceFingerprint, firstAddress, firstFingerprint);

  std::string sealedText(kSealedTextSize, '\0');
  platform.SealDocument(document.c_str(), &sealedText[0]);
  // An empty text means nothing was sealed; writing it would replace a good file
  // with an empty one and call that success.
  if (sealedText[0] == '\0') return Report(GenerationOutcome::kSealFailed, sink);

  const std::wstring widePath = platform.ToWide(narrowPath);
  const std::size_t lastBackslash = widePath.rfind(L'\\');
  const std::wstring folder =
      lastBackslash == std::wstring::npos ? std::wstring() : widePath.substr(0, lastBackslash + 1);
  if (platform.CreateDirectoryTree(folder) == 0) {
    return Report(GenerationOutcome::kFolderFailed, sink);
  }
  if (platform.WriteActivationFile(sealedText.c_str(), narrowPath) == 0) {
    return Report(GenerationOutcome::kWriteFailed, sink);
  }
  return Report(GenerationOutcome::kSuccess, sink);
}

GenerationOutcome GenerateFromPathField(const wchar_t* fieldText, CGenerationPlatform& platform,
                                        MessageSink& sink) {
  // Only the exactly empty text is refused; blanks are a path like any other.
  if (fieldText == nullptr || fieldText[0] == L'\0') {
    return Report(GenerationOutcome::kEmptyPath, sink);
  }
  const std::string narrow = platform.ToNarrow(fieldText);
  if (narrow.size() >= kNarrowPathSize) return Report(GenerationOutcome::kPathTooLong, sink);

  char narrowPath[kNarrowPathSize] = {};
  std::memcpy(narrowPath, narrow.c_str(), narrow.size() + 1);
  return GenerateActivationFile(narrowPath, platform, sink);
}
