/*
 * Opens many sealed files on worker threads and writes one JSON line per file, in the order of the
 * paths. OpenManyFiles makes one block opener per worker and, when there are several paths, reads
 * a same-device index first. Workers then claim indices from a shared atomic counter, and each
 * one's OpenOne puts its file's line into CResultQueue at that index. Meanwhile the calling thread
 * takes results in index order and hands them to writeLine. A failed write stops new files from
 * being claimed, and the threads are joined before returning.
 */
#include "tools/quorvin-open/many_files.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "activation/document.h"
#include "activation/json_text.h"
#include "tools/quorvin-open/document_check.h"
#include "tools/quorvin-open/identity_notes.h"
#include "tools/quorvin-open/json_line.h"
#include "tools/quorvin-open/same_device.h"

namespace {

struct FileResult {
  std::string line;
  bool passed = false;
  bool done = false;
};

// The results the workers fill and the writer takes, in the order of the paths.
class CResultQueue {
 public:
  explicit CResultQueue(std::size_t count) : m_results(count) {}

  void Put(std::size_t index, std::string line, bool passed) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_results[index].line = std::move(line);
    m_results[index].passed = passed;
    m_results[index].done = true;
    // notify_all wakes the writer whichever slot it is waiting for.
    m_ready.notify_all();
  }

  // Waits for the result at index and hands it over; the queue keeps nothing of it.
  FileResult Take(std::size_t index) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The writer waits until this slot is filled, so lines leave in path order even when later
    // files finish first.
    m_ready.wait(lock, [&] { return m_results[index].done; });
    return std::move(m_results[index]);
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::vector<FileResult> m_results;
};

void OpenOne(const std::string& path, CBlockOpener& opener, bool check, CResultQueue* queue,
             std::size_t index, const std::vector<std::string>& sameDeviceAs) {
  std::string text;
  OpenStatus status = ReadSealedFile(path, &text);
  OpenedDocument opened;
  // The document is opened only if the file was read.
  if (status == OpenStatus::kOpened) status = OpenSealedText(text, opener, &opened);
  std::vector<std::string> findings;
  const bool opens = status == OpenStatus::kOpened;
  const bool checked = opens && check;
  // A document that opens but fails the check gets kCheckFailed yet still carries its document,
  // because opens stays true.
  if (checked && !CheckActivationDocument(opened, &findings)) status = OpenStatus::kCheckFailed;
  queue->Put(index,
             FormatFileLine(path, status, opens ? &opened : nullptr, checked ? &findings : nullptr,
                            &sameDeviceAs),
             status == OpenStatus::kOpened);
}

}  // namespace

std::string FormatFileLine(const std::string& path, OpenStatus status,
                           const OpenedDocument* document,
                           const std::vector<std::string>* findings,
                           const std::vector<std::string>* sameDeviceAs) {
  std::string line = "{\"file\":" + QuoteJsonText(path) +
                     ",\"status\":" + std::to_string(static_cast<int>(status)) + ",\"error\":";
  // error is null on success, and otherwise holds the status's description as a string.
  line += status == OpenStatus::kOpened ? "null" : QuoteJsonText(DescribeOpenStatus(status));
  line += ",\"findings\":";
  // findings is null when the file was not checked, and [] when it was checked and nothing was
  // found.
  if (findings == nullptr) {
    line += "null";
  } else {
    line += '[';
    for (std::size_t i = 0; i < findings->size(); ++i) {
      if (i != 0) line += ',';
      line += QuoteJsonText((*findings)[i]);
    }
    line += ']';
  }
  line += ",\"document\":";
  if (document == nullptr) {
    line += "null";
  } else {
    Json::Value shown = document->root;
    // The copy shows deviceInfo as its parsed object instead of its text.
    shown[kOuterMemberNames[kOuterDeviceInfo]] = document->deviceInfoObject;
    line += PrintJsonLine(shown);
  }
  line += ",\"identity\":";
  line += document == nullptr ? "null" : PrintJsonLine(IdentityOf(*document));
  line += ",\"sameDeviceAs\":";
  if (document == nullptr) {
    line += "null";
  } else {
    Json::Value others(Json::arrayValue);
    // An opened document always gets an array here, empty when there is no list.
    if (sameDeviceAs != nullptr) {
      for (const std::string& other : *sameDeviceAs) others.append(other);
    }
    line += PrintJsonLine(others);
  }
  line += '}';
  return line;
}

OpenStatus OpenManyFiles(const std::vector<std::string>& paths, const CPrivateKey& key, bool check,
                         unsigned jobs, const std::function<bool(const std::string&)>& writeLine) {
  if (jobs == 0) jobs = 1;
  // Example: 3 paths with 8 jobs give 3 workers; no paths give 1.
  if (jobs > paths.size()) jobs = static_cast<unsigned>(paths.size() > 0 ? paths.size() : 1);
  std::vector<std::unique_ptr<CBlockOpener>> openers;
  for (unsigned i = 0; i < jobs; ++i) {
    openers.push_back(key.NewBlockOpener());
    // Any opener that cannot be made ends the call before a thread starts.
    if (openers.back() == nullptr) return OpenStatus::kKeyUnreadable;
  }

  // A file's line names the later files of its machine too: their fingerprints come first.
  const CSameDeviceIndex sameDevice =
      paths.size() > 1 ? ReadSameDeviceIndex(paths, openers) : CSameDeviceIndex();
  CResultQueue queue(paths.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < jobs; ++i) {
    workers.emplace_back([&, opener = openers[i].get()] {
      // The atomic post-increment hands each index to exactly one worker.
      for (std::size_t index; (index = next++) < paths.size();) {
        std::vector<std::string> others;
        for (const std::size_t other : sameDevice.Others(index)) others.push_back(paths[other]);
        OpenOne(paths[index], *opener, check, &queue, index, others);
      }
    });
  }

  bool allPassed = true;
  bool written = true;
  for (std::size_t index = 0; index < paths.size() && written; ++index) {
    const FileResult result = queue.Take(index);
    allPassed &= result.passed;
    written = writeLine(result.line);
  }
  // After a failed write no file is started any more; those under way finish unread.
  next = paths.size();
  for (std::thread& worker : workers) worker.join();
  if (!written) return OpenStatus::kOutputFailed;
  return allPassed ? OpenStatus::kOpened : OpenStatus::kSomeNotOpened;
}
