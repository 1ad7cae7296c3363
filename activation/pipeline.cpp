#include "activation/pipeline.h"

#include <cstring>
#include <vector>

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
  CActivationFileLock(CActivationFileStore& store, const std::string& path)
      : m_store(store), m_result(store.LockActivationFile(path)) {}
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

// Releases what the store holds for a scope.
class CHeldEntries {
 public:
  explicit CHeldEntries(CActivationFileStore& store) : m_store(store) {}
  ~CHeldEntries() { m_store.ReleaseHeld(); }
  CHeldEntries(const CHeldEntries&) = delete;
  CHeldEntries& operator=(const CHeldEntries&) = delete;

 private:
  CActivationFileStore& m_store;
};

// Why Windows would not take name as typed; kNone when it would.
PathRefusal NameRefusal(const std::wstring& name) {
  if (IsReservedDeviceName(name)) return PathRefusal::kReservedName;
  return EndsInBlankOrDot(name) ? PathRefusal::kBlankOrDotAtEnd : PathRefusal::kNone;
}

// Holds the folders of chain from index first on, outermost first, until one is missing;
// the index of that one (chain's size when all are there), or a refusal naming the folder
// that is a link or cannot be looked at.
std::size_t HoldFolders(const std::vector<std::wstring>& chain, std::size_t first,
                        CActivationFileStore& store, FileCallNames& told) {
  for (std::size_t i = first; i < chain.size(); ++i) {
    switch (store.HoldExisting(chain[i])) {
      case HeldEntry::kPlain:
        break;
      case HeldEntry::kMissing:
        return i;
      case HeldEntry::kLink:
        told.refusal = PathRefusal::kLink;
        told.refused = chain[i];
        return i;
      case HeldEntry::kUnchecked:
        told.refusal = PathRefusal::kUnchecked;
        told.refused = chain[i];
        return i;
    }
  }
  return chain.size();
}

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

GenerationOutcome GenerateActivationFile(const char* typedPath, CDeviceFacts& facts,
                                         CDocumentSealer& sealer, CActivationFileStore& store,
                                         CMessageSink& sink, FileCallNames* names) {
  if (!FitsNarrowPath(typedPath)) return Report(GenerationOutcome::kPathTooLong, sink);
  // One spelling from here on: each folder that is looked at and held is the one the file
  // calls go through.
  char narrowPath[kNarrowPathSize] = {};
  const std::string slashed = WithBackslashes(std::string(typedPath));
  std::memcpy(narrowPath, slashed.c_str(), slashed.size() + 1);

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
  told = FileCallNames();
  told.path = widePath;
  told.temporaryLength = temporaryLength;
  told.tooLong = tooLong;
  told.extendedPrefix = extendedPrefix;
  // Refused before any directory is made: a path that cannot be written leaves nothing.
  if (extendedPrefix || tooLong) return Report(GenerationOutcome::kWriteFailed, sink);
  const std::wstring folder = FolderPart(widePath);
  // A bare file name is left to the folder step, which refuses it.
  if (!folder.empty()) {
    // Windows would make or open another name than the one typed, or a device.
    for (const std::wstring& name : PathNames(folder)) {
      told.refusal = NameRefusal(name);
      if (told.refusal != PathRefusal::kNone) {
        told.refused = name;
        return Report(GenerationOutcome::kDirectoryFailed, sink);
      }
    }
    told.refusal = NameRefusal(NamePart(widePath));
    if (told.refusal != PathRefusal::kNone) {
      told.refused = NamePart(widePath);
      return Report(GenerationOutcome::kWriteFailed, sink);
    }
  }
  const std::vector<std::wstring> chain = FolderChain(folder);
  for (const std::wstring& step : chain) {
    // Only of such a folder is anything asked.
    if (step.size() > kDirectoryCallNameLimit && !store.AreLongPathsEnabled() &&
        !store.IsExistingDirectory(step)) {
      told.refusal = PathRefusal::kFolderNeedsLongPaths;
      told.refused = step;
      return Report(GenerationOutcome::kDirectoryFailed, sink);
    }
  }

  // An elevated run writes through no link that another account could have planted: each
  // folder is looked at without following it and then held, so that it stays what was
  // looked at until the file is in place; folders it makes itself are held once made.
  const bool elevated = store.IsElevated();
  const CHeldEntries held(store);
  std::size_t missing = chain.size();
  if (elevated) {
    missing = HoldFolders(chain, 0, store, told);
    if (told.refusal != PathRefusal::kNone) return Report(GenerationOutcome::kWriteFailed, sink);
  }
  if (!CreateDirectoryTree(folder, store)) {
    return Report(GenerationOutcome::kDirectoryFailed, sink);
  }
  if (elevated) {
    const std::size_t gone = HoldFolders(chain, missing, store, told);
    if (gone < chain.size() && told.refusal == PathRefusal::kNone) {
      // Made a moment ago and gone again: another account's doing.
      told.refusal = PathRefusal::kUnchecked;
      told.refused = chain[gone];
    }
    if (told.refusal != PathRefusal::kNone) return Report(GenerationOutcome::kWriteFailed, sink);
  }
  HeldEntry target = HeldEntry::kPlain;
  if (!WriteActivationFile(sealedText, narrowPath, store, &told.lock,
                           elevated ? &target : nullptr)) {
    if (target == HeldEntry::kLink || target == HeldEntry::kUnchecked) {
      told.refusal = target == HeldEntry::kLink ? PathRefusal::kLink : PathRefusal::kUnchecked;
      told.refused = widePath;
    }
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
                         CActivationFileStore& store, ActivationLockResult* lock,
                         HeldEntry* target) {
  // Held across the probe as well: another writer's replace in between would make the
  // target look locked.
  const CActivationFileLock hold(store, narrowPath);
  if (lock != nullptr) *lock = hold.Result();
  // Without it another writer could replace the target in the middle of this one.
  if (hold.Result() != ActivationLockResult::kHeld) return false;
  // Looked at under the lock: a look of one writer at the target while another replaces it
  // would make that replace fail.
  if (target != nullptr) {
    *target = store.HoldExisting(store.PathToWide(narrowPath));
    if (*target == HeldEntry::kLink || *target == HeldEntry::kUnchecked) return false;
  }
  const std::string targetPath(narrowPath);
  // Refused before anything is written, as opening the target itself would be.
  if (!store.CanReplaceFile(targetPath)) return false;
  // No writer is in the middle of a write while the lock is held: what a killed one left
  // is removed before it is taken for an upload.
  store.RemoveStaleTemporaries(targetPath);

  const std::string temporary = store.TemporaryNameBeside(targetPath);
  std::unique_ptr<CActivationFile> file = store.OpenNewFile(temporary);
  if (file == nullptr) return false;
  bool written = file->Write(sealedText, std::strlen(sealedText));
  written = file->Flush() && written;
  written = file->Close() && written;  // closed on every path
  if (written && store.MoveReplacing(temporary, targetPath)) return true;
  store.RemoveFile(temporary);
  return false;
}
