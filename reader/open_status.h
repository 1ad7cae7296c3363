#pragma once
// What quorvin-open's commands end in; the values are also its exit codes, and the
// "status" numbers of its --json lines.

#include <string>

enum class OpenStatus {
  kOpened = 0,
  kFileUnreadable = 2,
  kEmptyFile = 3,
  kNotBase64 = 4,
  kNotWholeBlocks = 5,
  kKeyUnreadable = 6,
  kKeyNotRsa1024 = 7,
  kWrongKey = 8,
  kNoDeviceInfo = 9,
  kOutputFailed = 10,
  kCheckFailed = 11,           // --check: opened, but not a document this program writes
  kDevicesDiffer = 12,         // --compare: "other machine"
  kTooLarge = 13,              // over kMaxSealedFileSize bytes, refused before decoding
  kSomeNotOpened = 14,         // --json: at least one file did not open (or pass --check)
  kDamaged = 15,               // the first block opens with a key, a later block does not
  kFirstAddressChanged = 16,   // --compare: "first address changed"
  kDeviceAddressChanged = 17,  // --compare: "device address changed"
  // Opens with a key, but is not JSON as this program writes it: never read as a document.
  kForeignJson = 18,
  kNotConfined = 19,  // the sandbox cannot be set up (sandbox.h)
  // As the console front-end's: a command line that names no usable combination.
  kWrongCommandLine = 64,
};

// A one-line description of status, without a line ending.
const char* DescribeOpenStatus(OpenStatus status);

// The description with what caused it (cause, when not empty): "DESCRIPTION: CAUSE", or for
// kDamaged "CAUSE: DESCRIPTION", the block first.
std::string DescribeOpenFault(OpenStatus status, const std::string& cause);

// What a list of files (--files-from) that cannot be read is refused with: "cannot read
// the list of files: CAUSE". Its exit code is kFileUnreadable's.
std::string DescribeListFault(const std::string& cause);
