#pragma once
// Which files of one many-file run carry the same "deviceFingerPrint": cloned images, or one
// machine uploaded twice. Every file is read once beforehand for its fingerprint alone, so
// the run keeps a fingerprint and an index per file, never a document.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "tools/quorvin-open/opener.h"

struct DeviceFingerprint {
  unsigned char bytes[16] = {};
  bool known = false;  // false when the file did not open or holds no fingerprint
};

// The outer "deviceFingerPrint" as this program writes it, 32 lower-case hexadecimal digits;
// any other value is no fingerprint and matches nothing.
DeviceFingerprint DeviceFingerprintOf(const OpenedDocument& opened);

class CSameDeviceIndex {
 public:
  CSameDeviceIndex() = default;
  // One fingerprint per file, in the order of the run's paths.
  explicit CSameDeviceIndex(std::vector<DeviceFingerprint> fingerprints);
  // The other files whose fingerprint is that of file index, in the order given; none
  // when its fingerprint is not known.
  std::vector<std::size_t> Others(std::size_t index) const;

 private:
  std::vector<DeviceFingerprint> m_fingerprints;
  std::vector<std::size_t> m_order;  // the known ones' indexes, by fingerprint, then index
};

// Opens every path once with the openers (one thread each) and keeps its fingerprint.
CSameDeviceIndex ReadSameDeviceIndex(const std::vector<std::string>& paths,
                                     const std::vector<std::unique_ptr<CBlockOpener>>& openers);
