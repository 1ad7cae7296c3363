#pragma once
// Which files of one many-file run carry the same "deviceFingerPrint": cloned images, or one
// machine uploaded twice. Every file is opened once. Its line, all but "sameDeviceAs", goes
// to an unlinked temporary file as the run writes it; memory keeps a fingerprint and where
// the line lies per file, never a document. Once every file is read, the lines come back
// out in order with "sameDeviceAs" added.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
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

// Appends ,"sameDeviceAs":[...] and the line's closing brace to line: null when the file did
// not open, else the others' "file" texts (each quoted as the line quotes it) in order.
void FinishFileLine(bool opened, const std::vector<std::string>& quotedOthers, std::string* line);

// The files of a run grouped by fingerprint: their indexes sorted once by fingerprint, then
// by index.
class CSameDeviceIndex {
 public:
  // The 16 bytes of file index's fingerprint, or null when it has none.
  using FingerprintOf = std::function<const unsigned char*(std::size_t index)>;
  CSameDeviceIndex(std::size_t count, FingerprintOf fingerprintOf);
  // The other files with the fingerprint of file index, in the order given; none when it
  // has no fingerprint.
  std::vector<std::size_t> Others(std::size_t index) const;

 private:
  bool Before(std::uint32_t a, std::uint32_t b) const;
  FingerprintOf m_fingerprintOf;
  std::vector<std::uint32_t> m_order;  // the indexes of the files with a fingerprint
};

// Makes the temporary file of the next many-file run now, so that a reader confined
// afterwards (sandbox.h) needs to make none; that run takes the file, or the fault met.
void PrepareTemporaryFile();

// The lines of one many-file run on their way out. One file's line stays in memory; from the
// second on they all go to the temporary file.
class CSameDeviceLines {
 public:
  CSameDeviceLines() = default;
  CSameDeviceLines(const CSameDeviceLines&) = delete;
  CSameDeviceLines& operator=(const CSameDeviceLines&) = delete;
  ~CSameDeviceLines();

  // The next file's line in order, without "sameDeviceAs" and the closing brace; it begins
  // {"file": and the file's quoted text, fileTextLength bytes. False when the temporary
  // file cannot be made or written, with *fault saying why.
  bool Add(const std::string& head, std::size_t fileTextLength, bool opened,
           const DeviceFingerprint& fingerprint, std::string* fault);

  // Hands writeLine every finished line in order. False when the temporary file cannot be
  // read back (*fault says why) or writeLine gave false (*fault then empty).
  bool WriteOut(const std::function<bool(const std::string&)>& writeLine, std::string* fault);

 private:
  // What memory keeps of one file: a few tens of bytes.
  struct Kept {
    std::uint64_t offset = 0;         // of its line in the temporary file
    std::uint32_t fileTextLength = 0;
    bool opened = false;
    bool known = false;
    unsigned char fingerprint[16] = {};
  };
  bool Spool(const std::string& head, std::string* fault);
  bool ReadBack(std::uint64_t offset, std::size_t length, std::string* text, std::string* fault);

  std::vector<Kept> m_kept;
  std::string m_firstHead;  // until a second file comes
  std::FILE* m_spool = nullptr;
  std::uint64_t m_end = 0;  // bytes written to the temporary file
};
