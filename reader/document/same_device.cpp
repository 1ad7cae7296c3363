/*
 * Turns each opened document's outer fingerprint text into 16 bytes, and groups a run's files by
 * those bytes. The index sorts the indexes of the files that have a fingerprint, by bytes and then
 * by index. It then records for every file the half-open range [start, end) of its group in that
 * order. GroupOf therefore reads a file's others straight from the sorted list, without comparing
 * any fingerprints again.
 */
#include "reader/document/same_device.h"

#include <algorithm>
#include <cstring>

#include "activation/document.h"
#include "device/hex_digits.h"

DeviceFingerprint DeviceFingerprintOf(const OpenedDocument& opened) {
  DeviceFingerprint fingerprint;
  const Json::Value& value = opened.root[kOuterMemberNames[kOuterDeviceFingerPrint]];
  if (!value.isString()) return fingerprint;
  const std::string text = value.asString();
  // Exactly two digits per byte, so 32 characters for the 16 bytes; any other length leaves known
  // false.
  if (text.size() != 2 * sizeof fingerprint.bytes) return fingerprint;
  for (std::size_t i = 0; i < sizeof fingerprint.bytes; ++i) {
    const int high = LowerHexDigitValue(text[2 * i]);
    const int low = LowerHexDigitValue(text[2 * i + 1]);
    // One bad digit discards the bytes already decoded: the result is a fresh default value with
    // known false, not a half-filled one.
    if (high < 0 || low < 0) return DeviceFingerprint();
    // E.g. the digits "a7" give high 10 and low 7, so the byte is 0xA7.
    fingerprint.bytes[i] = static_cast<unsigned char>(high << 4 | low);
  }
  fingerprint.known = true;
  return fingerprint;
}

CSameDeviceIndex::CSameDeviceIndex(std::size_t count, FingerprintOf fingerprintOf)
    : m_groupStart(count, kNoGroup), m_groupEnd(count, kNoGroup) {
  for (std::size_t i = 0; i < count; ++i) {
    if (fingerprintOf(i) != nullptr) m_order.push_back(static_cast<std::uint32_t>(i));
  }
  const auto compare = [&](std::uint32_t a, std::uint32_t b) {
    return std::memcmp(fingerprintOf(a), fingerprintOf(b), 16);
  };
  // Sorted by index within one fingerprint: the others come out in the order given.
  std::sort(m_order.begin(), m_order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int order = compare(a, b);
    // Ties broken by index make the order the same on every run, so firstOthers lists a group's
    // members in ascending index order.
    return order != 0 ? order < 0 : a < b;
  });
  for (std::size_t start = 0, end = 0; start < m_order.size(); start = end) {
    // end advances while the fingerprint still equals the group's first one; e.g. fingerprints A,
    // A, B in order give the groups [0,2) and [2,3).
    for (end = start + 1; end < m_order.size() && compare(m_order[start], m_order[end]) == 0;) {
      ++end;
    }
    for (std::size_t at = start; at < end; ++at) {
      m_groupStart[m_order[at]] = static_cast<std::uint32_t>(start);
      m_groupEnd[m_order[at]] = static_cast<std::uint32_t>(end);
    }
  }
}

SameDeviceGroup CSameDeviceIndex::GroupOf(std::size_t index, std::size_t shown) const {
  SameDeviceGroup group;
  if (m_groupStart[index] == kNoGroup) return group;
  // The group's size minus the file itself: a group of three gives 2.
  group.othersCount = m_groupEnd[index] - m_groupStart[index] - 1;
  for (std::size_t at = m_groupStart[index];
       at < m_groupEnd[index] && group.firstOthers.size() < shown; ++at) {
    if (m_order[at] != index) group.firstOthers.push_back(m_order[at]);
  }
  return group;
}
