#include "activation/pipeline.h"

#include <cstring>

#include "activation/document.h"
#include "activation/fingerprint.h"
#include "activation/path_parts.h"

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

// Holds the activation file lock for a scope, when the wait for it got it.
class CActivationFileLock {
 public:
  explicit CActivationFileLock(CActivationFileStore& store)
      : m_store(store), m_result(store.LockActivationFile()) {}
  ~CActivationFileLock() {
    if (m_result == ActivationLockResult::kHeld) m_store.UnlockActivationFile();
  }
  CActivationFileLock(const CActivationFileLock&) = delete;
  CActivationFileLock& operator=(const CActivationFileLock&) = delete;

  ActivationLockResult Result() const { return m_result; }

 private:
  CActivationFileStore& m_store;
  const ActivationLockResult m_result;
};

}  // namespace

GenerationOutcome GenerateFromPathField(const wchar_t* fieldText, CDeviceFacts& facts,
                                        CDocumentSealer& sealer, CActivationFileStore& store,
                                        CMessageSink& sink, FileCallNames* names) {
  // Only the exactly empty text is refused; blanks are a path like any other.
  if (fieldText == nullptr || fieldText[0] == L'\0') {
    return Report(GenerationOutcome::kEmptyPath, sink);
  }
  const std::string narrow = store.PathToNarrow(fieldText);
  if (narrow.size() >= kNarrowPathSize) return Report(GenerationOutcome::kPathTooLong, sink);

  char narrowPath[kNarrowPathSize] = {};
  std::memcpy(narrowPath, narrow.c_str(), narrow.size() + 1);
  return GenerateActivationFile(narrowPath, facts, sealer, store, sink, names);
}

GenerationOutcome GenerateActivationFile(const char* narrowPath, CDeviceFacts& facts,
                                         CDocumentSealer& sealer, CActivationFileStore& store,
                                         CMessageSink& sink, FileCallNames* names) {
  if (!FitsNarrowPath(narrowPath)) return Report(GenerationOutcome::kPathTooLong, sink);

  std::string document;
  if (!ComposeActivationDocument(facts, &document)) {
    return Report(GenerationOutcome::kInvalidDevice, sink);
  }

  char sealedText[kSealedTextSize] = {};
  sealer.Seal(document.c_str(), sealedText);
  // An empty text means nothing was sealed; writing it would replace a good file
  // with an empty one and call that success.
  if (sealedText[0] == '\0') return Report(GenerationOutcome::kSealFailed, sink);

  // The directories are made, and the names measured, as the file system will see them:
  // the narrow path read back in its own code page.
  const std::wstring widePath = store.PathToWide(narrowPath);
  const std::string temporary = store.TemporaryNameBeside(narrowPath);
  const std::size_t temporaryLength = store.PathToWide(temporary.c_str()).size();
  const bool extendedPrefix = widePath.rfind(kExtendedPathPrefix, 0) == 0;
  const bool tooLong =
      (widePath.size() > kFileCallNameLimit || temporaryLength > kFileCallNameLimit) &&
      !store.AreLongPathsEnabled();
  FileCallNames ignored;
  FileCallNames& told = names != nullptr ? *names : ignored;
  told = {widePath, temporaryLength, tooLong, extendedPrefix, ActivationLockResult::kHeld};
  // Refused before any directory is made: a path that cannot be written leaves nothing.
  if (extendedPrefix || tooLong) return Report(GenerationOutcome::kWriteFailed, sink);
  if (!CreateDirectoryTree(FolderPart(widePath), store)) {
    return Report(GenerationOutcome::kDirectoryFailed, sink);
  }
  if (!WriteActivationFile(sealedText, narrowPath, store, &told.lock)) {
    return Report(GenerationOutcome::kWriteFailed, sink);
  }
  return Report(GenerationOutcome::kSuccess, sink);
}

bool ComposeActivationDocument(CDeviceFacts& facts, std::string* document) {
  char firstAddress[kMacAddressTextSize] = {};
  char deviceAddress[kMacAddressTextSize] = {};
  facts.ReadFirstMacAddress(firstAddress);
  facts.ReadDeviceMacAddress(deviceAddress);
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
  facts.ReadOsVersionText(osVersion);
  facts.ReadCpuModelText(cpuModel);
  facts.ReadMemoryText(memory);
  facts.ReadDiskText(disk);
  values.osVersion = osVersion;
  values.cpuModel = cpuModel;
  values.memoryInfo = memory;
  values.diskInfo = disk;

  *document = BuildActivationDocument(values);
  return true;
}

bool CreateDirectoryTree(std::wstring path, CActivationFileStore& store) {
  if (path.size() < 2) return false;
  if (path.back() == L'\\') path.pop_back();
  // What is left of "C:\" or a short relative name is never created.
  if (path.size() <= 3) return store.IsExistingDirectory(path);
  if (store.IsExistingDirectory(path)) return true;

  // A path without a parent (a relative name, or only a leading "\") is never made.
  const std::wstring parent = FolderPart(path);
  if (parent.empty() || !CreateDirectoryTree(parent, store)) return false;
  // Another writer may have made it since it was asked for; a file in its place still fails.
  return store.MakeDirectory(path) || store.IsExistingDirectory(path);
}

bool WriteActivationFile(const char* sealedText, const char* narrowPath,
                         CActivationFileStore& store, ActivationLockResult* lock) {
  // Held across the probe as well: another writer's replace in between would make the
  // target look locked.
  const CActivationFileLock hold(store);
  if (lock != nullptr) *lock = hold.Result();
  // Without it another writer could replace the target in the middle of this one.
  if (hold.Result() != ActivationLockResult::kHeld) return false;
  const std::string target(narrowPath);
  // Refused before anything is written, as opening the target itself would be.
  if (!store.CanReplaceFile(target)) return false;

  const std::string temporary = store.TemporaryNameBeside(target);
  std::unique_ptr<CActivationFile> file = store.OpenNewFile(temporary);
  if (file == nullptr) return false;
  bool written = file->Write(sealedText, std::strlen(sealedText));
  written = file->Flush() && written;
  written = file->Close() && written;  // closed on every path
  if (written && store.MoveReplacing(temporary, target)) return true;
  store.RemoveFile(temporary);
  return false;
}
