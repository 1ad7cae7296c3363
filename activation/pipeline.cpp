#include "activation/pipeline.h"

#include <cstring>

#include "activation/document.h"
#include "activation/fingerprint.h"
#include "activation/sealing.h"
#include "device/cpu_model.h"
#include "device/disk_text.h"
#include "device/mac_address.h"
#include "device/memory_text.h"
#include "device/os_version.h"

namespace {

GenerationOutcome Report(GenerationOutcome outcome, CMessageSink& sink) {
  sink.ShowMessage(outcome, OutcomeMessage(outcome));
  return outcome;
}

bool FitsNarrowPath(const char* text) { return strnlen(text, kNarrowPathSize) < kNarrowPathSize; }

std::string FingerprintOf(const char* address) {
  char fingerprint[kFingerprintTextSize] = {};
  ComputeFingerprint(address, static_cast<uint32_t>(std::strlen(address)), fingerprint);
  return fingerprint;
}

class CActivationFileLock {
 public:
  explicit CActivationFileLock(CGenerationPlatform& platform) : m_platform(platform) {
    m_platform.LockActivationFile();
  }
  ~CActivationFileLock() { m_platform.UnlockActivationFile(); }
  CActivationFileLock(const CActivationFileLock&) = delete;
  CActivationFileLock& operator=(const CActivationFileLock&) = delete;

 private:
  CGenerationPlatform& m_platform;
};

}  // namespace

GenerationOutcome GenerateFromPathField(const wchar_t* fieldText, CGenerationPlatform& platform,
                                        CMessageSink& sink) {
  // Only the exactly empty text is refused; blanks are a path like any other.
  if (fieldText == nullptr || fieldText[0] == L'\0') {
    return Report(GenerationOutcome::kEmptyPath, sink);
  }
  const std::string narrow = platform.PathToNarrow(fieldText);
  if (narrow.size() >= kNarrowPathSize) return Report(GenerationOutcome::kPathTooLong, sink);

  char narrowPath[kNarrowPathSize] = {};
  std::memcpy(narrowPath, narrow.c_str(), narrow.size() + 1);
  return GenerateActivationFile(narrowPath, platform, sink);
}

GenerationOutcome GenerateActivationFile(const char* narrowPath, CGenerationPlatform& platform,
                                         CMessageSink& sink) {
  if (!FitsNarrowPath(narrowPath)) return Report(GenerationOutcome::kPathTooLong, sink);

  std::string document;
  if (!ComposeActivationDocument(platform, &document)) {
    return Report(GenerationOutcome::kInvalidDevice, sink);
  }

  std::string sealedText(kSealedTextSize, '\0');
  platform.Seal(document.c_str(), &sealedText[0]);
  // An empty text means nothing was sealed; writing it would replace a good file
  // with an empty one and call that success.
  if (sealedText[0] == '\0') return Report(GenerationOutcome::kSealFailed, sink);

  // The directories are made by the same name the file is opened by: the narrow path
  // read back in the file system's own code page.
  const std::wstring widePath = platform.PathToWide(narrowPath);
  const std::size_t lastBackslash = widePath.rfind(L'\\');
  const std::wstring directory =
      lastBackslash == std::wstring::npos ? std::wstring() : widePath.substr(0, lastBackslash + 1);
  if (CreateDirectoryTree(directory, platform) == 0) {
    return Report(GenerationOutcome::kDirectoryFailed, sink);
  }
  if (WriteActivationFile(sealedText.c_str(), narrowPath, platform) == 0) {
    return Report(GenerationOutcome::kWriteFailed, sink);
  }
  return Report(GenerationOutcome::kSuccess, sink);
}

bool ComposeActivationDocument(CGenerationPlatform& platform, std::string* document) {
  char firstAddress[kMacAddressTextSize] = {};
  char deviceAddress[kMacAddressTextSize] = {};
  platform.ReadFirstMacAddress(firstAddress);
  platform.ReadDeviceMacAddress(deviceAddress);
  // One answer whichever fails.
  if (!AreValidMacAddresses(deviceAddress, firstAddress)) return false;

  ActivationDocumentValues values;
  values.macAddress = deviceAddress;
  values.deviceFingerPrint = FingerprintOf(deviceAddress);
  values.firstMacAddress = firstAddress;
  values.firstDeviceFinger = FingerprintOf(firstAddress);

  char osVersion[kOsVersionTextSize] = {};
  char cpuModel[kCpuModelTextSize] = {};
  char memory[kMemoryTextSize] = {};
  char disk[kDiskTextSize] = {};
  platform.ReadOsVersionText(osVersion);
  platform.ReadCpuModelText(cpuModel);
  platform.ReadMemoryText(memory);
  platform.ReadDiskText(disk);
  values.osVersion = osVersion;
  values.cpuModel = cpuModel;
  values.memoryInfo = memory;
  values.diskInfo = disk;

  *document = BuildActivationDocument(values);
  return true;
}

int CreateDirectoryTree(std::wstring path, CGenerationPlatform& platform) {
  if (path.size() < 2) return 0;
  if (path.back() == L'\\') path.pop_back();
  // What is left of "C:\" or a short relative name is never created.
  if (path.size() <= 3) return platform.IsExistingDirectory(path) ? 1 : 0;
  if (platform.IsExistingDirectory(path)) return 1;

  const std::size_t lastBackslash = path.rfind(L'\\');
  if (lastBackslash == std::wstring::npos || lastBackslash == 0) return 0;
  if (CreateDirectoryTree(path.substr(0, lastBackslash), platform) == 0) return 0;
  if (platform.MakeDirectory(path)) return 1;
  // Another writer may have made it since the test above; a file in its place still fails.
  return platform.IsExistingDirectory(path) ? 1 : 0;
}

int WriteActivationFile(const char* sealedText, const char* narrowPath,
                        CGenerationPlatform& platform) {
  // Held across the probe as well: another writer's replace in between would make the
  // target look locked.
  const CActivationFileLock hold(platform);
  const std::string target(narrowPath);
  // Refused before anything is written, as opening the target itself would be.
  if (!platform.CanReplaceFile(target)) return 0;

  const std::string temporary = platform.TemporaryNameBeside(target);
  if (!platform.OpenNewFile(temporary)) return 0;
  bool written = platform.Write(sealedText, std::strlen(sealedText));
  written = platform.Flush() && written;
  written = platform.Close() && written;  // closed on every path
  if (written && platform.MoveReplacing(temporary, target)) return 1;
  platform.RemoveFile(temporary);
  return 0;
}
