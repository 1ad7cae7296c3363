#include "tools/quorvin-open/same_device.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "activation/document.h"

namespace {

int LowerHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Before(const DeviceFingerprint& a, const DeviceFingerprint& b) {
  return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) < 0;
}

}  // namespace

DeviceFingerprint DeviceFingerprintOf(const OpenedDocument& opened) {
  DeviceFingerprint fingerprint;
  const Json::Value& value = opened.root[kOuterMemberNames[kOuterDeviceFingerPrint]];
  if (!value.isString()) return fingerprint;
  const std::string text = value.asString();
  if (text.size() != 2 * sizeof fingerprint.bytes) return fingerprint;
  for (std::size_t i = 0; i < sizeof fingerprint.bytes; ++i) {
    const int high = LowerHexValue(text[2 * i]);
    const int low = LowerHexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return DeviceFingerprint();
    fingerprint.bytes[i] = static_cast<unsigned char>(high << 4 | low);
  }
  fingerprint.known = true;
  return fingerprint;
}

CSameDeviceIndex::CSameDeviceIndex(std::vector<DeviceFingerprint> fingerprints)
    : m_fingerprints(std::move(fingerprints)) {
  for (std::size_t i = 0; i < m_fingerprints.size(); ++i) {
    if (m_fingerprints[i].known) m_order.push_back(i);
  }
  std::stable_sort(m_order.begin(), m_order.end(), [&](std::size_t a, std::size_t b) {
    return Before(m_fingerprints[a], m_fingerprints[b]);
  });
}

std::vector<std::size_t> CSameDeviceIndex::Others(std::size_t index) const {
  std::vector<std::size_t> others;
  if (index >= m_fingerprints.size() || !m_fingerprints[index].known) return others;
  const auto range = std::equal_range(
      m_order.begin(), m_order.end(), index,
      [&](std::size_t a, std::size_t b) { return Before(m_fingerprints[a], m_fingerprints[b]); });
  // Stable sorting kept the indexes of one fingerprint in the order given.
  for (auto it = range.first; it != range.second; ++it) {
    if (*it != index) others.push_back(*it);
  }
  return others;
}

CSameDeviceIndex ReadSameDeviceIndex(const std::vector<std::string>& paths,
                                     const std::vector<std::unique_ptr<CBlockOpener>>& openers) {
  std::vector<DeviceFingerprint> fingerprints(paths.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (const auto& opener : openers) {
    workers.emplace_back([&, opener = opener.get()] {
      // Each index is written by one worker alone, and read after the join.
      for (std::size_t index; (index = next++) < paths.size();) {
        std::string text;
        OpenedDocument opened;
        if (ReadSealedFile(paths[index], &text) == OpenStatus::kOpened &&
            OpenSealedText(text, *opener, &opened) == OpenStatus::kOpened) {
          fingerprints[index] = DeviceFingerprintOf(opened);
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  return CSameDeviceIndex(std::move(fingerprints));
}
