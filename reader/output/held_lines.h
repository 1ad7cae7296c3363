#pragma once
// The lines of one many-file run, held back until every file is read: the first in memory,
// from the second on all in an unlinked temporary file (in $TMPDIR, else /tmp; on Windows
// the user's temporary folder), so that memory keeps a few bytes per file, never a document.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Makes the temporary file of the next many-file run now, so that a reader confined
// afterwards (sandbox.h) needs to make none; that run takes the file, or the fault met.
void PrepareTemporaryFile();

class CHeldLines {
 public:
  CHeldLines() = default;
  CHeldLines(const CHeldLines&) = delete;
  CHeldLines& operator=(const CHeldLines&) = delete;
  ~CHeldLines();

  // Holds the next file's line head; it begins {"file": and the file's quoted text,
  // fileTextLength bytes. False when the temporary file cannot be made or written, with
  // *fault saying why.
  bool Add(const std::string& head, std::size_t fileTextLength, std::string* fault);
  // Once every head is added: false when what is held cannot be written out (*fault).
  bool FinishWriting(std::string* fault);

  std::size_t Count() const { return m_kept.size(); }
  // The head of file index, or its quoted "file" text; false when the temporary file
  // cannot be read back, with *fault saying why.
  bool Head(std::size_t index, std::string* head, std::string* fault);
  bool QuotedFile(std::size_t index, std::string* text, std::string* fault);

 private:
  // The quoted path follows {"file": at the start of every head.
  static constexpr std::size_t kFileAt = sizeof "{\"file\":" - 1;
  struct Kept {
    std::uint64_t offset = 0;  // of its head in the temporary file
    std::uint32_t fileTextLength = 0;
  };
  bool Spool(const std::string& head, std::string* fault);
  bool ReadBack(std::uint64_t offset, std::size_t length, std::string* text, std::string* fault);

  std::vector<Kept> m_kept;
  std::string m_firstHead;  // until a second file comes
  std::FILE* m_spool = nullptr;
  std::uint64_t m_end = 0;  // bytes written to the temporary file
};
