#include "reader/many_files.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "reader/document/document_check.h"
#include "reader/output/held_lines.h"
#include "reader/output/json_line.h"

namespace {

// Files opened ahead of the one being written, per thread: enough that no thread waits
// for a slow file before it, few enough that memory does not grow with the run.
constexpr std::size_t kWindowPerThread = 8;
// Files a worker reads and hands the key holder together, at most.
constexpr std::size_t kFilesTogether = 8;

bool IsFolder(const std::string& path) {
  std::error_code error;
  return path != "-" && std::filesystem::is_directory(path, error);
}

// The regular files in folder that are not hidden, sorted by name; false when it cannot be
// listed, with the cause.
bool ListFolder(const std::string& folder, std::vector<std::string>* paths, std::string* cause) {
  std::error_code error;
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    // The entry itself, not what a symbolic link names: an upload folder's links are not
    // followed.
    std::error_code ignored;
    const std::filesystem::file_status status = it->symlink_status(ignored);
    if (name.empty() || name[0] == '.' || status.type() != std::filesystem::file_type::regular) {
      continue;
    }
    names.push_back(name);
  }
  if (error) {
    *cause = error == std::errc::permission_denied
                 ? "a folder that cannot be listed "
                   "(permission denied)"
                 : "a folder that cannot be listed: " + error.message();
    return false;
  }
  // std::string compares as unsigned bytes: the order the rest of the format uses.
  std::sort(names.begin(), names.end());
  const bool separated = folder.back() == '/' || folder.back() == '\\';
  paths->clear();
  for (const std::string& name : names) paths->push_back(folder + (separated ? "" : "/") + name);
  return true;
}

// What reading one line of a list gave.
enum class ListLine { kLine, kEnd, kUnreadable, kTooLong };

// One line of list without its line ending, at most kMaxListLineSize bytes.
ListLine ReadListLine(std::FILE* list, std::string* line) {
  line->clear();
  int c;
  while ((c = std::fgetc(list)) != EOF && c != '\n') {
    if (line->size() == kMaxListLineSize) return ListLine::kTooLong;
    line->push_back(static_cast<char>(c));
  }
  if (c == EOF && std::ferror(list)) return ListLine::kUnreadable;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return c != EOF || !line->empty() ? ListLine::kLine : ListLine::kEnd;
}

// The results the workers fill and the writer takes, in order, from a window of at most
// `size` files: a worker takes a new file only while the window has room.
class CResultWindow {
 public:
  CResultWindow(CInputFiles& inputs, std::size_t size) : m_inputs(inputs), m_size(size) {}

  // The next input and its index; false when there is none left or the run stops. The
  // inputs are taken one claim at a time, but outside the window's lock: a slow list or
  // folder holds up the other claims, never the writer nor the workers' results.
  bool Claim(std::size_t* index, InputFile* input) {
    std::lock_guard<std::mutex> claiming(m_claimMutex);
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_changed.wait(lock, [&] { return m_stop || m_inputsDone || m_next < m_first + m_size; });
      if (m_stop || m_inputsDone) return false;
    }
    return TakeNext(index, input);
  }

  void Put(std::size_t index, FileResult result) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Slot& slot = m_slots[index - m_first];
    slot.result = std::move(result);
    slot.done = true;
    m_changed.notify_all();
  }

  // Waits for the next file's result in order and hands it over; false when all are
  // written.
  bool Take(FileResult* result) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] {
      return (!m_slots.empty() && m_slots.front().done) || (m_inputsDone && m_slots.empty());
    });
    if (m_slots.empty()) return false;
    *result = std::move(m_slots.front().result);
    m_slots.pop_front();
    ++m_first;
    m_changed.notify_all();
    return true;
  }

  // The next input as Claim gives it, but only while the window has room now and no other
  // claim is under way: it never waits, for the writer nor for a claim that waits for room
  // (which may wait on the files this worker has claimed already).
  bool TryClaim(std::size_t* index, InputFile* input) {
    std::unique_lock<std::mutex> claiming(m_claimMutex, std::try_to_lock);
    if (!claiming.owns_lock()) return false;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_stop || m_inputsDone || m_next >= m_first + m_size) return false;
    }
    return TakeNext(index, input);
  }

  // No file is started any more; those under way finish unread.
  void Stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
    m_changed.notify_all();
  }

 private:
  // The next input into the window, under the claim mutex, with room for it: only a claim
  // adds to the window, and this is the only one, so the room stays.
  bool TakeNext(std::size_t* index, InputFile* input) {
    const bool more = m_inputs.Next(input);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!more) {
      m_inputsDone = true;
      m_changed.notify_all();
      return false;
    }
    *index = m_next++;
    m_slots.emplace_back();
    return true;
  }

  struct Slot {
    FileResult result;
    bool done = false;
  };
  CInputFiles& m_inputs;
  const std::size_t m_size;
  std::mutex m_claimMutex;  // one claim at a time takes the next input
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Slot> m_slots;  // the files from index m_first on
  std::size_t m_first = 0;
  std::size_t m_next = 0;
  bool m_inputsDone = false;
  bool m_stop = false;
};

// One claimed input, read: its status so far (kOpened: text holds its content), and the
// cause of a failure.
struct ReadInput {
  std::size_t index = 0;
  InputFile input;
  OpenStatus status = OpenStatus::kOpened;
  std::string text;
  std::string fault;
};

void ReadOne(ReadInput* read) {
  read->fault.clear();
  read->status = read->input.status;
  if (read->status == OpenStatus::kOpened) {
    read->status =
        ReadSealedFile(read->input.path, &read->text, &read->fault, read->input.followLinks);
  }
}

FileResult OpenOne(ReadInput& read, const std::vector<CBlockOpener*>& openers,
                   const std::vector<const CPrivateKey*>& keys, bool check) {
  const InputFile& input = read.input;
  OpenedDocument opened;
  opened.fault = std::move(read.fault);
  OpenStatus status = read.status;
  if (status == OpenStatus::kOpened) status = OpenSealedText(read.text, openers, &opened);
  std::vector<std::string> findings;
  const bool opens = status == OpenStatus::kOpened;
  const bool checked = opens && check;
  if (checked && !CheckActivationDocument(opened, &findings)) status = OpenStatus::kCheckFailed;
  const std::string* key =
      opened.keyIndex < keys.size() ? &keys[opened.keyIndex]->Fingerprint() : nullptr;
  FileResult result;
  result.line = FormatFileLineHead(
      input.path, status, opens ? &opened : nullptr, checked ? &findings : nullptr,
      input.status != OpenStatus::kOpened ? input.cause : opened.fault, key);
  result.passed = status == OpenStatus::kOpened;
  result.opened = opens;
  result.fileTextLength = QuoteFilePath(input.path).size();
  if (opens) result.fingerprint = DeviceFingerprintOf(opened);
  return result;
}

// Hands writeLine every held line in order, finished with the file's group. False when
// the temporary file cannot be read back (*fault says why) or writeLine gave false (*fault
// then empty).
bool WriteHeldLines(CHeldLines& lines, const std::vector<std::pair<bool, DeviceFingerprint>>& kept,
                    const std::function<bool(const std::string&)>& writeLine, std::string* fault) {
  if (!lines.FinishWriting(fault)) return false;
  fault->clear();
  const CSameDeviceIndex index(kept.size(), [&](std::size_t i) -> const unsigned char* {
    return kept[i].first && kept[i].second.known ? kept[i].second.bytes : nullptr;
  });
  std::string line;
  std::vector<std::string> quotedOthers;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const SameDeviceGroup group = index.GroupOf(i, kSameDeviceShown);
    quotedOthers.resize(group.firstOthers.size());
    for (std::size_t k = 0; k < group.firstOthers.size(); ++k) {
      if (!lines.QuotedFile(group.firstOthers[k], &quotedOthers[k], fault)) return false;
    }
    if (!lines.Head(i, &line, fault)) return false;
    FinishFileLine(kept[i].first, quotedOthers, group.othersCount, &line);
    if (!writeLine(line)) return false;
  }
  return true;
}

}  // namespace

CInputFiles::CInputFiles(std::vector<std::string> files, std::FILE* list, std::string listPath)
    : m_files(std::move(files)), m_list(list), m_listPath(std::move(listPath)) {}

bool CInputFiles::Next(InputFile* input) {
  *input = InputFile();
  while (true) {
    if (m_nextInFolder < m_folderPaths.size()) {
      input->path = std::move(m_folderPaths[m_nextInFolder++]);
      input->followLinks = false;
      return true;
    }
    m_folderPaths.clear();
    m_nextInFolder = 0;
    if (m_nextFile < m_files.size()) {
      const std::string& file = m_files[m_nextFile++];
      if (!IsFolder(file)) {
        input->path = file;
        return true;
      }
      if (!ListFolder(file, &m_folderPaths, &input->cause)) {
        input->path = file;
        input->status = OpenStatus::kFileUnreadable;
        return true;
      }
      continue;  // an empty folder gives nothing
    }
    if (m_list == nullptr) return false;
    std::string line;
    ListLine read;
    while ((read = ReadListLine(m_list, &line)) == ListLine::kLine) {
      if (line.empty()) continue;
      if (line.find('\0') != std::string::npos) {
        // Opened, it would name the file up to the zero byte: another one.
        input->status = OpenStatus::kFileUnreadable;
        input->cause = "a name with a zero byte in it";
      }
      input->path = std::move(line);
      return true;
    }
    const int error = errno;
    m_list = nullptr;
    if (read == ListLine::kEnd) return false;
    // Never an end of the list that is not its end.
    input->path = m_listPath;
    input->status = OpenStatus::kFileUnreadable;
    input->cause =
        read == ListLine::kTooLong
            ? "the list of files has a line over 16,384 bytes; it is read no further"
            : std::string("the list of files cannot be read on: ") + std::strerror(error);
    return true;
  }
}

OpenStatus OpenInOrder(CInputFiles& inputs, const std::vector<const CPrivateKey*>& keys, bool check,
                       unsigned jobs, const std::function<bool(const FileResult&)>& takeResult) {
  if (jobs == 0) jobs = 1;
  // Each thread its own opener of every key.
  std::vector<std::vector<std::unique_ptr<CBlockOpener>>> owned(jobs);
  std::vector<std::vector<CBlockOpener*>> openers(jobs);
  for (unsigned i = 0; i < jobs; ++i) {
    for (const CPrivateKey* key : keys) {
      owned[i].push_back(key->NewBlockOpener());
      if (owned[i].back() == nullptr) return OpenStatus::kKeyUnreadable;
      openers[i].push_back(owned[i].back().get());
    }
  }

  CResultWindow window(inputs, kWindowPerThread * jobs);
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < jobs; ++i) {
    workers.emplace_back([&, mine = &openers[i]] {
      // A few files at a time where the window has room for them: a lone key's opener
      // may open them all in one go (the key holder's, in one message).
      const bool together = mine->size() == 1 && (*mine)[0]->PrefersWholeFiles();
      std::vector<ReadInput> batch(together ? kFilesTogether : 1);
      std::vector<std::string> sealed(batch.size());
      std::vector<const std::string*> decoded;
      while (window.Claim(&batch[0].index, &batch[0].input)) {
        std::size_t claimed = 1;
        while (claimed < batch.size() &&
               window.TryClaim(&batch[claimed].index, &batch[claimed].input)) {
          ++claimed;
        }
        decoded.clear();
        for (std::size_t b = 0; b < claimed; ++b) {
          ReadOne(&batch[b]);
          if (together && batch[b].status == OpenStatus::kOpened &&
              DecodeSealedText(batch[b].text, &sealed[b]) == OpenStatus::kOpened) {
            decoded.push_back(&sealed[b]);
          }
        }
        if (decoded.size() > 1) (*mine)[0]->Prefetch(decoded);
        for (std::size_t b = 0; b < claimed; ++b) {
          window.Put(batch[b].index, OpenOne(batch[b], *mine, keys, check));
        }
      }
    });
  }

  bool allPassed = true;
  bool taken = true;
  FileResult result;
  while (taken && window.Take(&result)) {
    allPassed &= result.passed;
    taken = takeResult(result);
  }
  window.Stop();
  for (std::thread& worker : workers) worker.join();
  if (!taken) return OpenStatus::kOutputFailed;
  return allPassed ? OpenStatus::kOpened : OpenStatus::kSomeNotOpened;
}

OpenStatus OpenManyFiles(CInputFiles& inputs, const std::vector<const CPrivateKey*>& keys,
                         bool check, unsigned jobs,
                         const std::function<bool(const std::string&)>& writeLine,
                         std::string* fault) {
  std::string cause;
  CHeldLines lines;
  // Beside each held line: whether its file opened, and its fingerprint.
  std::vector<std::pair<bool, DeviceFingerprint>> kept;
  OpenStatus status = OpenInOrder(inputs, keys, check, jobs, [&](const FileResult& result) {
    kept.emplace_back(result.opened, result.fingerprint);
    return lines.Add(result.line, result.fileTextLength, &cause);
  });
  if ((status == OpenStatus::kOpened || status == OpenStatus::kSomeNotOpened) &&
      !WriteHeldLines(lines, kept, writeLine, &cause)) {
    status = OpenStatus::kOutputFailed;
  }
  if (fault != nullptr) *fault = cause;
  return status;
}

OpenStatus OpenManyFiles(const std::vector<std::string>& paths, const CPrivateKey& key, bool check,
                         unsigned jobs, const std::function<bool(const std::string&)>& writeLine) {
  CInputFiles inputs(paths, nullptr);
  return OpenManyFiles(inputs, {&key}, check, jobs, writeLine);
}
