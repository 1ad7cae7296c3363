/*
 * Keeps private keys in a forked child process and lets the parent's workers open blocks through
 * it, over Unix sequenced-packet socket pairs. CKeyHolder::Start makes one pair per channel and
 * forks. The child loads every key, builds one opener per key per channel, may confine itself, and
 * reports each of these steps on channel 0 before it serves requests. The parent reads those
 * reports in order up to kReady, then hands out CRemoteKey objects whose openers each send
 * BlockRequest messages and wait for a BlockReply on their own channel. Each message is one
 * packet, so its byte count tells whether its counts and its blocks agree.
 */
#include "reader/keys/key_process.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// A request carries the blocks of one file or of a few (segments), each opened up to its
// first block that does not open.
constexpr std::size_t kMaxSegments = 8;
// Request and reply buffers are sized for the most blocks a request can carry: kMaxSegments
// segments of kKeyHolderMaxBlocks blocks each.
constexpr std::size_t kMaxRequestBlocks = kMaxSegments * kKeyHolderMaxBlocks;
struct BlockRequest {
  std::uint32_t key;
  std::uint32_t segments;
  std::uint32_t counts[kMaxSegments];
  unsigned char blocks[kMaxRequestBlocks][kPrivateKeyBlockSize];
};
// The blocks as the request lays them out, the opened ones of each segment first.
struct BlockReply {
  std::uint32_t opened[kMaxSegments];
  unsigned char blocks[kMaxRequestBlocks][kPrivateKeyBlockSize];
};
// The fixed part of each message; only the blocks actually carried are sent after it.
constexpr std::size_t kRequestHead = offsetof(BlockRequest, blocks);
constexpr std::size_t kReplyHead = offsetof(BlockReply, blocks);

// The blocks a request's segments add up to; 0 when its head breaks the form.
std::size_t RequestBlocks(const BlockRequest& request) {
  // A request must carry 1 to kMaxSegments segments, each of 1 to kKeyHolderMaxBlocks blocks;
  // anything else gives 0, which Serve takes as a broken form.
  if (request.segments == 0 || request.segments > kMaxSegments) return 0;
  std::size_t total = 0;
  for (std::size_t s = 0; s < request.segments; ++s) {
    if (request.counts[s] == 0 || request.counts[s] > kKeyHolderMaxBlocks) return 0;
    total += request.counts[s];
  }
  return total;
}

// The key holder's start-up, message by message on the first channel.
enum ReportKind : std::uint32_t { kKeyLoaded = 1, kKeyFailed, kConfinement, kReady };
// text holds at most 2048 bytes, and length says how many of them were sent.
struct ReportMessage {
  std::uint32_t kind;
  std::uint32_t value;  // kKeyFailed: the status; kConfinement: the outcome
  std::uint32_t index;  // the key's
  std::uint32_t length;
  char text[2048];
};
constexpr std::size_t kReportHead = offsetof(ReportMessage, text);

bool SendAll(int fd, const void* data, std::size_t size) {
  ssize_t sent;
  do {
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE; a
    // send of fewer bytes than asked also counts as a failure.
    sent = send(fd, data, size, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(size);
}

ssize_t ReceiveOne(int fd, void* data, std::size_t size) {
  ssize_t got;
  do {
    // On a sequenced-packet socket one read takes one whole packet, so the count returned is the
    // size of the message.
    got = read(fd, data, size);
  } while (got < 0 && errno == EINTR);
  return got;
}

void Report(int fd, ReportKind kind, std::uint32_t value, std::uint32_t index,
            const std::string& text) {
  ReportMessage message{};
  message.kind = kind;
  message.value = value;
  message.index = index;
  // Text longer than the buffer is cut to 2048 bytes.
  message.length = static_cast<std::uint32_t>(std::min(text.size(), sizeof message.text));
  std::memcpy(message.text, text.data(), message.length);
  // Only the head and the used text bytes are sent, and the parent checks the count against
  // length. If the parent is gone, the holder ends.
  if (!SendAll(fd, &message, kReportHead + message.length)) _exit(1);
}

// One channel, until the parser closes it (the run is over) or breaks the form.
[[noreturn]] void Serve(int fd, const std::vector<std::unique_ptr<CBlockOpener>>& openers) {
  // Static: 24 KiB is more than a thread's stack should carry, and each channel has one.
  auto request = std::make_unique<BlockRequest>();
  auto reply = std::make_unique<BlockReply>();
  while (true) {
    const ssize_t got = ReceiveOne(fd, request.get(), sizeof *request);
    // 0 means the parent closed its end: the run is over, and the holder ends normally.
    if (got <= 0) _exit(0);
    const std::size_t size = static_cast<std::size_t>(got);
    // The counts are read only once the whole head has arrived.
    const std::size_t total = size >= kRequestHead ? RequestBlocks(*request) : 0;
    // The packet must be the head plus exactly the blocks its counts name, and its key must exist.
    // E.g. two segments of 3 and 2 blocks need kRequestHead + 5 * kPrivateKeyBlockSize bytes.
    if (total == 0 || request->key >= openers.size() ||
        size != kRequestHead + total * kPrivateKeyBlockSize) {
      _exit(1);
    }
    CBlockOpener& opener = *openers[request->key];
    std::size_t at = 0;
    // Segments lie back to back, and at is where each one starts, at the same block index in both
    // the request and the reply.
    for (std::size_t s = 0; s < request->segments; ++s) {
      reply->opened[s] = static_cast<std::uint32_t>(
          opener.OpenBlocks(request->blocks[at], reply->blocks[at], request->counts[s]));
      at += request->counts[s];
    }
    // A failed send means the parent is gone, so the holder ends normally.
    if (!SendAll(fd, reply.get(), kReplyHead + total * kPrivateKeyBlockSize)) _exit(0);
  }
}

[[noreturn]] void RunKeyHolder(const std::vector<std::string>& keyPaths, const KeyLoader& load,
                               const std::vector<int>& channels, bool confine,
                               const SandboxPlan& plan) {
  const int report = channels[0];
  std::vector<std::unique_ptr<CPrivateKey>> keys;
  // Keys load in path order. The first one that does not load is reported with its index, and the
  // holder ends.
  for (std::size_t k = 0; k < keyPaths.size(); ++k) {
    std::unique_ptr<CPrivateKey> key;
    std::string cause;
    const OpenStatus status = load(keyPaths[k], &key, &cause);
    if (status != OpenStatus::kOpened) {
      Report(report, kKeyFailed, static_cast<std::uint32_t>(status), static_cast<std::uint32_t>(k),
             cause);
      _exit(0);
    }
    // Each loaded key's fingerprint goes to the parent, which builds its CRemoteKey from it.
    Report(report, kKeyLoaded, 0, static_cast<std::uint32_t>(k), key->Fingerprint());
    keys.push_back(std::move(key));
  }
  // Each channel its own opener of every key, as each worker had.
  std::vector<std::vector<std::unique_ptr<CBlockOpener>>> openers(channels.size());
  for (std::size_t c = 0; c < channels.size(); ++c) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      openers[c].push_back(keys[k]->NewBlockOpener());
      // A missing opener is reported as that key's failure, with kKeyUnreadable as its status.
      if (openers[c].back() == nullptr) {
        Report(report, kKeyFailed, static_cast<std::uint32_t>(OpenStatus::kKeyUnreadable),
               static_cast<std::uint32_t>(k), "no opener could be set up for it");
        _exit(0);
      }
    }
  }
  if (confine) {
    std::string fault;
    // Runs after every key and opener is ready, so all loading finishes before ConfineReader is
    // called.
    const SandboxOutcome outcome = ConfineReader(plan, &fault);
    const bool refused = outcome == SandboxOutcome::kRefused;
    // The parent gets the outcome and either the fault or the description of the confinement.
    Report(report, kConfinement, static_cast<std::uint32_t>(outcome), 0,
           refused ? fault : DescribeConfinement());
    if (refused) _exit(0);
  }
  Report(report, kReady, 0, 0, std::string());
  // Threads only once confined: Landlock binds the thread that asks and those it starts.
  for (std::size_t c = 1; c < channels.size(); ++c) {
    // Each extra channel gets a detached thread with the openers made for it, so no opener is used
    // by two threads.
    std::thread([fd = channels[c], &mine = openers[c]] { Serve(fd, mine); }).detach();
  }
  // The main thread serves channel 0, the channel its start-up reports went over.
  Serve(channels[0], openers[0]);
}

// A worker's means of opening blocks with one of the holder's keys, on its channel.
class CRemoteBlockOpener : public CBlockOpener {
 public:
  CRemoteBlockOpener(int channel, std::uint32_t key) : m_channel(channel), m_key(key) {}

  bool OpenBlock(const unsigned char* in, unsigned char* out) override {
    return OpenBlocks(in, out, 1) == 1;
  }
  // Reports true, so that callers pass whole files to this opener.
  bool PrefersWholeFiles() const override { return true; }

  std::size_t OpenBlocks(const unsigned char* in, unsigned char* out, std::size_t count) override {
    const std::size_t bytes = count * kPrivateKeyBlockSize;
    // A request equal byte for byte to a prefetched file is answered from the stored reply, with
    // no message sent.
    for (Opened& file : m_prefetched) {
      if (file.in.size() == bytes && std::memcmp(file.in.data(), in, bytes) == 0) {
        std::memcpy(out, file.out.data(), file.opened * kPrivateKeyBlockSize);
        // With in cleared, the entry matches no later request that has at least one block.
        file.in.clear();  // taken
        return file.opened;
      }
    }
    std::size_t done = 0;
    while (done < count) {
      // Longer inputs go in pieces of at most kKeyHolderMaxBlocks blocks; e.g. if that limit were
      // 4, ten blocks would go as 4, 4 and 2.
      const std::size_t now = std::min(count - done, kKeyHolderMaxBlocks);
      const unsigned char* const segment = in + done * kPrivateKeyBlockSize;
      const std::size_t opened = Exchange(&segment, &now, 1)[0];
      std::memcpy(out + done * kPrivateKeyBlockSize, m_reply.blocks, opened * kPrivateKeyBlockSize);
      done += opened;
      // A piece opened short stops the loop, so done counts only the blocks before the first one
      // that failed.
      if (opened < now) break;
    }
    return done;
  }

  // A few files in one message; each is then taken from what came back.
  void Prefetch(const std::vector<const std::string*>& files) override {
    // Earlier prefetched results are dropped, whether they were taken or not.
    m_prefetched.clear();
    std::vector<const unsigned char*> segments;
    std::vector<std::size_t> counts;
    for (const std::string* file : files) {
      const std::size_t blocks = file->size() / kPrivateKeyBlockSize;
      // Files with no whole block, with too many blocks for one segment, or past the segment limit
      // are left out and go through OpenBlocks on their own; bytes past the last whole block are
      // not sent.
      if (blocks == 0 || blocks > kKeyHolderMaxBlocks || segments.size() == kMaxSegments) continue;
      segments.push_back(reinterpret_cast<const unsigned char*>(file->data()));
      counts.push_back(blocks);
    }
    if (segments.size() < 2) return;  // one file goes as it is opened
    const std::uint32_t* opened = Exchange(segments.data(), counts.data(), segments.size());
    std::size_t at = 0;
    for (std::size_t s = 0; s < segments.size(); ++s) {
      const std::size_t bytes = counts[s] * kPrivateKeyBlockSize;
      // Each entry keeps a copy of the file's blocks to match later requests against, the reply's
      // blocks from the same place, and the count opened.
      m_prefetched.push_back({std::string(reinterpret_cast<const char*>(segments[s]), bytes),
                              std::string(reinterpret_cast<const char*>(m_reply.blocks[at]), bytes),
                              opened[s]});
      at += counts[s];
    }
  }

 private:
  struct Opened {
    std::string in, out;
    std::size_t opened;
  };

  // One message of the segments given, and its reply (in m_reply); each segment's count of
  // blocks opened.
  const std::uint32_t* Exchange(const unsigned char* const* segments, const std::size_t* counts,
                                std::size_t count) {
    // The request is rebuilt in the member buffer each time, and only its head and the blocks used
    // are sent.
    m_request.key = m_key;
    m_request.segments = static_cast<std::uint32_t>(count);
    std::size_t total = 0;
    for (std::size_t s = 0; s < count; ++s) {
      m_request.counts[s] = static_cast<std::uint32_t>(counts[s]);
      std::memcpy(m_request.blocks[total], segments[s], counts[s] * kPrivateKeyBlockSize);
      total += counts[s];
    }
    const std::size_t size = kReplyHead + total * kPrivateKeyBlockSize;
    const ssize_t got = SendAll(m_channel, &m_request, kRequestHead + total * kPrivateKeyBlockSize)
                            ? ReceiveOne(m_channel, &m_reply, sizeof m_reply)
                            : -1;
    // The reply must be exactly the reply head plus as many blocks as were sent, and no segment
    // may claim more opened blocks than it carried.
    bool formed = got >= 0 && static_cast<std::size_t>(got) == size;
    for (std::size_t s = 0; formed && s < count; ++s) formed = m_reply.opened[s] <= counts[s];
    if (!formed) {
      // Without its key the run cannot go on, and no file may be said to be damaged.
      std::fprintf(
          stderr, "quorvin-open: %s\n",
          DescribeOpenFault(OpenStatus::kKeyUnreadable, "the key holder process ended").c_str());
      // The status's numeric value becomes the exit code.
      _exit(static_cast<int>(OpenStatus::kKeyUnreadable));
    }
    return m_reply.opened;
  }

  int m_channel;
  std::uint32_t m_key;
  BlockRequest m_request;
  BlockReply m_reply;
  std::vector<Opened> m_prefetched;
};

class CRemoteKey : public CPrivateKey {
 public:
  CRemoteKey(const std::vector<int>& channels, std::uint32_t index, std::string fingerprint)
      : m_channels(channels), m_index(index), m_fingerprint(std::move(fingerprint)) {}

  std::unique_ptr<CBlockOpener> NewBlockOpener() const override {
    // Each call takes the next channel, so there is one opener per channel, and null once they run
    // out; m_made is atomic, so concurrent callers get different channels.
    const std::size_t channel = m_made++;
    if (channel >= m_channels.size()) return nullptr;
    return std::make_unique<CRemoteBlockOpener>(m_channels[channel], m_index);
  }
  const std::string& Fingerprint() const override { return m_fingerprint; }

 private:
  // Refers to the holder's channel list, so a CRemoteKey must not outlive its CKeyHolder.
  const std::vector<int>& m_channels;
  std::uint32_t m_index;
  std::string m_fingerprint;
  mutable std::atomic<std::size_t> m_made{0};
};

}  // namespace

CKeyHolder::~CKeyHolder() {
  // The holder ends at the end of its channels; waited for, its time counts as the run's.
  for (const int fd : m_channels) close(fd);
  if (m_child > 0) {
    // Retried on EINTR so that the child is always reaped.
    while (waitpid(m_child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

std::unique_ptr<CKeyHolder> CKeyHolder::Start(const std::vector<std::string>& keyPaths,
                                              const KeyLoader& load, unsigned channels,
                                              bool confine, const SandboxPlan& plan,
                                              KeyHolderReport* report) {
  *report = KeyHolderReport();
  std::unique_ptr<CKeyHolder> holder(new CKeyHolder());
  std::vector<int> theirs;
  const auto fail = [&](const std::string& cause) {
    for (const int fd : theirs) close(fd);
    report->status = OpenStatus::kKeyUnreadable;
    // A failedKey of all ones marks a failure that belongs to no key.
    report->failedKey = static_cast<std::size_t>(-1);  // no key's fault
    report->cause = cause;
    return nullptr;
  };
  // At least one channel is made even when none are asked for, since channel 0 carries the
  // start-up reports.
  for (unsigned c = 0; c < std::max(channels, 1u); ++c) {
    int pair[2];
    // SOCK_SEQPACKET keeps message boundaries, and SOCK_CLOEXEC keeps the descriptors out of any
    // program run later.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
      return fail(std::string("the key holder's channels cannot be made: ") + std::strerror(errno));
    }
    holder->m_channels.push_back(pair[0]);
    theirs.push_back(pair[1]);
  }
  // Stdio buffers are flushed before forking, so that pending output is not written twice, once by
  // each process.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0)
    return fail(std::string("the key holder cannot be started: ") + std::strerror(errno));
  if (child == 0) {
    // The child closes the parent's ends, so when the parent closes its own, the child reads end
    // of input.
    for (const int fd : holder->m_channels) close(fd);
    RunKeyHolder(keyPaths, load, theirs, confine, plan);
  }
  holder->m_child = child;
  // The parent closes the child's ends; otherwise, if the holder ended, the peer would stay open
  // and the read below would wait forever.
  for (const int fd : theirs) close(fd);
  theirs.clear();
  ReportMessage message;
  while (true) {
    const ssize_t got = ReceiveOne(holder->m_channels[0], &message, sizeof message);
    // Each report must be its head plus exactly length text bytes; a short read or 0 means the
    // child has ended.
    if (got < static_cast<ssize_t>(kReportHead) ||
        static_cast<std::size_t>(got) != kReportHead + message.length) {
      return fail("the key holder process ended before it was ready");
    }
    const std::string text(message.text, message.length);
    switch (message.kind) {
      case kKeyLoaded:
        // Keys must arrive in order 0, 1, 2, and so on, so that each index equals its position in
        // m_owned.
        if (message.index != holder->m_owned.size()) return fail("the key holder broke its form");
        holder->m_owned.push_back(
            std::make_unique<CRemoteKey>(holder->m_channels, message.index, text));
        holder->m_keys.push_back(holder->m_owned.back().get());
        break;
      case kKeyFailed:
        report->status = static_cast<OpenStatus>(message.value);
        report->failedKey = message.index;
        report->cause = text;
        // The key's own status and cause are passed on; the holder is dropped here, which closes
        // the channels and waits for the child.
        return nullptr;
      case kConfinement:
        report->confinementAsked = true;
        report->outcome = static_cast<SandboxOutcome>(message.value);
        report->confinement = text;
        // A refused confinement also ends start-up; any other outcome is recorded and start-up
        // goes on.
        if (report->outcome == SandboxOutcome::kRefused) return nullptr;
        break;
      case kReady:
        // kReady counts only after every key has been loaded.
        if (holder->m_keys.size() != keyPaths.size()) return fail("the key holder broke its form");
        return holder;
      default:
        return fail("the key holder broke its form");
    }
  }
}
