#pragma once
// Which files of one many-file run carry the same "deviceFingerPrint": cloned images, or one
// machine uploaded twice. The files are sorted once by fingerprint; each file then finds its
// group, and the first few others in it, in a bounded number of steps, so that a run's work
// grows with the number of files alone, whatever they hold.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reader/opener.h"

struct DeviceFingerprint {
  unsigned char bytes[16] = {};
  bool known = false;  // false when the file did not open or holds no fingerprint
};

// The outer "deviceFingerPrint" as this program writes it, 32 lower-case hexadecimal digits;
// any other value is no fingerprint and matches nothing.
DeviceFingerprint DeviceFingerprintOf(const OpenedDocument& opened);

// The other files of one file's group.
struct SameDeviceGroup {
  std::vector<std::size_t> firstOthers;  // at most the number asked for, in the order given
  std::size_t othersCount = 0;           // all of them
};

// The files of a run grouped by fingerprint: their indexes sorted once by fingerprint, then
// by index.
class CSameDeviceIndex {
 public:
  // The 16 bytes of file index's fingerprint, or null when it has none.
  using FingerprintOf = std::function<const unsigned char*(std::size_t index)>;
  CSameDeviceIndex(std::size_t count, FingerprintOf fingerprintOf);
  // The others with the fingerprint of file index, the first `shown` of them named; none
  // when it has no fingerprint.
  SameDeviceGroup GroupOf(std::size_t index, std::size_t shown) const;

 private:
  static constexpr std::uint32_t kNoGroup = static_cast<std::uint32_t>(-1);
  std::vector<std::uint32_t> m_order;       // the indexes of the files with a fingerprint
  std::vector<std::uint32_t> m_groupStart;  // per file: where its group begins in m_order
  std::vector<std::uint32_t> m_groupEnd;    // and where it ends; kNoGroup for none
};
