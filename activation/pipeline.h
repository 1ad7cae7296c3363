// The generation pipeline: from the path field's text to the activation file on disk and
// exactly one outcome message. It asks its three seams in this order: the path's narrow
// form (the file store), the two addresses and the four device facts (the device facts),
// the sealing (the sealer), then of the file store again the path read back and its
// temporary file's name, whether the run is elevated (then each folder, looked at and
// held), the directories, and the file under the activation file lock.
#pragma once

#include <cstddef>
#include <string>

#include "activation/device_facts.h"
#include "activation/file_store.h"
#include "activation/outcome.h"
#include "activation/sealer.h"

constexpr std::size_t kNarrowPathSize = 1024;  // 1,023 bytes of path and the terminator
// What both front-ends offer when the user names no path.
constexpr wchar_t kDefaultActivationPath[] = L"C:\\Vandrel\\ActiveInfo.txt";
// The characters the file calls take in one name: MAX_PATH less the terminator. Where the
// system allows long paths they take more than any narrow path and its temporary name hold.
constexpr std::size_t kFileCallNameLimit = 259;
// The characters CreateDirectoryW takes in a folder's name: MAX_PATH less room for an 8.3
// file name and the terminator. Longer folders are made only where long paths are allowed.
constexpr std::size_t kDirectoryCallNameLimit = 247;
// The prefix of an extended-length path. The directory steps have no rule for it (its
// "\\?" would be taken for a folder), so such a path is refused before anything is made.
constexpr wchar_t kExtendedPathPrefix[] = L"\\\\?\\";

// Why a path was refused before the file calls were tried with it.
enum class PathRefusal {
  kNone,
  kReservedName,          // refused: a name Windows takes for a device (CON, NUL, COM1, ...)
  kBlankOrDotAtEnd,       // refused: a name ending in a blank or a dot, which Windows drops
  kFolderNeedsLongPaths,  // refused: a folder to make is over kDirectoryCallNameLimit
  kLink,                  // an elevated run: refused is a folder or the file that is a link
  kUnchecked,             // an elevated run: refused could not be looked at
};

// The names a generation gives the file calls, and what of them or of the lock made it
// fail, for a front-end that explains its outcome.
struct FileCallNames {
  std::wstring path;                // the narrow path read back: the file as the calls see it
  std::size_t temporaryLength = 0;  // the temporary file's name beside it, in characters
  // One of the two is over kFileCallNameLimit characters while the system does not allow
  // long paths.
  bool tooLong = false;
  bool extendedPrefix = false;  // the path begins with kExtendedPathPrefix
  ActivationLockResult lock = ActivationLockResult::kHeld;  // as the write's wait ended
  PathRefusal refusal = PathRefusal::kNone;
  std::wstring refused;  // the name, or the folder's or file's path, that refusal names
};

// The generate button's part, and the front-end's: refuses an exactly empty field text,
// makes the narrow path (refused when over 1,023 bytes) and runs GenerateActivationFile,
// which takes "/" as "\". Shows one message
// through sink and returns its outcome.
GenerationOutcome GenerateFromPathField(const wchar_t* fieldText, CDeviceFacts& facts,
                                        CDocumentSealer& sealer, CActivationFileStore& store,
                                        CMessageSink& sink, FileCallNames* names = nullptr);

// The pipeline proper for a narrow path, "/" taken as "\" (WithBackslashes); a path over
// 1,023 bytes is refused before anything runs. A path that begins with kExtendedPathPrefix, or
// whose write would give the file calls a name over kFileCallNameLimit characters while the store
// does not allow long paths, ends in kWriteFailed before any directory is made; so does a write for
// which the activation file lock could not be had. A reserved device name or a name ending in a
// blank or dot ends in kDirectoryFailed (among the folders) or kWriteFailed (the file's
// name), a missing folder over kDirectoryCallNameLimit without long paths in
// kDirectoryFailed, all before any directory is made. An elevated store's run holds each
// folder it passes and refuses, with kWriteFailed, a folder or file that is a link or that
// it cannot look at; before making anything when the link is there already. Once the document is
// sealed, the names are written to names when it is given. Shows one message through sink and
// returns its outcome.
GenerationOutcome GenerateActivationFile(const char* narrowPath, CDeviceFacts& facts,
                                         CDocumentSealer& sealer, CActivationFileStore& store,
                                         CMessageSink& sink, FileCallNames* names = nullptr);

// The document as the pipeline would seal it: reads both addresses, and only when both
// pass the address check the four device facts. False, document untouched, when an
// address fails; nothing is sealed or written either way.
bool ComposeActivationDocument(CDeviceFacts& facts, std::string* document);

// True when path names an existing directory on return (there before, made now outermost
// first, or made meanwhile by another writer). Paths of 3 characters or fewer are only
// tested, never made; directories made before a later step fails stay.
bool CreateDirectoryTree(std::wstring path, CActivationFileStore& store);

// True when narrowPath holds exactly sealedText (no terminator, nothing added); false when
// the lock could not be had, the target may not be replaced or any open, write, flush,
// close or replace failed; then no temporary file is left and the target is untouched.
// Holds the activation file lock from before the target is probed until after the
// replace; how the wait for it ended goes to lock when it is given. With target given (an
// elevated run), the target is first looked at under the lock, what was found goes there,
// and a link or a target that cannot be looked at is refused with false.
bool WriteActivationFile(const char* sealedText, const char* narrowPath,
                         CActivationFileStore& store, ActivationLockResult* lock = nullptr,
                         HeldEntry* target = nullptr);
