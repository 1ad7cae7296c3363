/*
 * Turns each OpenStatus into the one-line English text shown for it, and joins such texts with the
 * cause of a failure. DescribeOpenFault builds on DescribeOpenStatus, and DescribeListFault stands
 * apart from both.
 */
#include "reader/open_status.h"

// Each enumerator has its own case and returns a fixed string, so no memory is handed to the
// caller.
const char* DescribeOpenStatus(OpenStatus status) {
  switch (status) {
    case OpenStatus::kOpened:
      return "opened";
    case OpenStatus::kFileUnreadable:
      return "cannot read the sealed file";
    case OpenStatus::kEmptyFile:
      return "the sealed file is empty: nothing was sealed";
    case OpenStatus::kNotBase64:
      return "the sealed file is not Base64 text";
    case OpenStatus::kNotWholeBlocks:
      return "the sealed data is not a whole number of 128-byte blocks";
    case OpenStatus::kKeyUnreadable:
      return "cannot read or parse the private key";
    case OpenStatus::kKeyNotRsa1024:
      return "the private key is not a 1024-bit RSA key";
    case OpenStatus::kWrongKey:
      return "wrong key: the opened data is not a JSON object";
    case OpenStatus::kNoDeviceInfo:
      return "the document has no \"deviceInfo\" string";
    case OpenStatus::kOutputFailed:
      return "cannot write the output";
    case OpenStatus::kCheckFailed:
      return "the document is not one this program writes";
    case OpenStatus::kDevicesDiffer:
      return "the two files describe different machines";
    case OpenStatus::kTooLarge:
      return "the sealed file is over 16,384 bytes, more than any activation information file";
    case OpenStatus::kSomeNotOpened:
      return "not every file opened";
    case OpenStatus::kDamaged:
      return "the file was damaged or cut after sealing: its first block opens, a later one "
             "does not";
    case OpenStatus::kFirstAddressChanged:
      return "the first address changed, the device address did not";
    case OpenStatus::kDeviceAddressChanged:
      return "the device address changed, the disks and the processor did not";
    case OpenStatus::kForeignJson:
      return "the document is not JSON as this program writes it";
    case OpenStatus::kNotConfined:
      return "the sandbox cannot be set up";
    case OpenStatus::kWrongCommandLine:
      return "wrong command line";
  }
  // Reached only by a value outside the enumerators, such as a cast from a number the enum does
  // not name.
  return "unknown failure";
}

std::string DescribeOpenFault(OpenStatus status, const std::string& cause) {
  // An empty cause gives the bare description, with no colon after it.
  if (cause.empty()) return DescribeOpenStatus(status);
  // The cause comes first here because it names the block. For example, "block 2 of 3 does not
  // open" becomes "block 2 of 3 does not open: the file was damaged or cut after sealing".
  if (status == OpenStatus::kDamaged) {
    return cause + ": the file was damaged or cut after sealing";
  }
  return std::string(DescribeOpenStatus(status)) + ": " + cause;
}

// No status is involved: the cause is always joined to the same fixed text.
std::string DescribeListFault(const std::string& cause) {
  return "cannot read the list of files: " + cause;
}
