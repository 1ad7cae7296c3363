#pragma once
// Privilege separation (Linux): the private keys live in a small process of their own, the
// key holder, forked before the reader opens anything. It loads the keys (a file key's
// text, or a token's session), confines itself (no open at all for file keys) and then
// does nothing but the private operation on the blocks the parser hands it. The parser,
// which reads, decodes, parses and checks the uploads and writes the lines, never holds a
// key: its CPrivateKey objects are stand-ins that send blocks over one channel per worker
// (a SOCK_SEQPACKET pair made before either process confines itself), one fixed-form
// message a request and one a reply, as OpenSSH's monitor talks to its child.
//
// Request: a 4-byte key index, a 4-byte count of files (1 to 8), a 4-byte block count for
// each of 8 files (1 to kKeyHolderMaxBlocks for those given), then their 128-byte blocks.
// Reply: for each file the count of its blocks opened before the first that did not, then
// the blocks as the request laid them out. Anything else ends the key holder. A --json
// worker sends the files it has claimed together, so that a message and its wake-ups are
// shared by several files.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reader/confinement/sandbox.h"
#include "reader/keys/private_key.h"
#include "reader/open_status.h"

// The most blocks a sealed file can have (16,384 Base64 characters): one request's most.
constexpr std::size_t kKeyHolderMaxBlocks = 96;

// Loads one --key for the key holder: kOpened with *key, or the status and *cause.
using KeyLoader = std::function<OpenStatus(const std::string& path,
                                           std::unique_ptr<CPrivateKey>* key, std::string* cause)>;

// What the key holder says once started.
struct KeyHolderReport {
  // kOpened, or the status of the key (failedKey, its index in keyPaths) that did not load;
  // failedKey is past the keys when the holder itself failed.
  OpenStatus status = OpenStatus::kOpened;
  std::size_t failedKey = 0;
  std::string cause;
  // Its confinement, when asked for one: the outcome, and the description (kConfined,
  // kSeccompOnly) or the fault (kRefused).
  bool confinementAsked = false;
  SandboxOutcome outcome = SandboxOutcome::kNotBuilt;
  std::string confinement;
};

// The parser's side: the channels and a stand-in key for each key the holder loaded.
class CKeyHolder {
 public:
  ~CKeyHolder();
  CKeyHolder(const CKeyHolder&) = delete;
  CKeyHolder& operator=(const CKeyHolder&) = delete;

  // Stand-ins in the order of keyPaths. Each one's k-th NewBlockOpener opens on channel k
  // (a worker's thread, one channel for all keys); past the channels it gives null.
  const std::vector<const CPrivateKey*>& Keys() const { return m_keys; }

  // Forks the key holder with `channels` channels (at least one). In the child it loads
  // every path of keyPaths with load, confines itself with plan when confine is set, and
  // serves until the parser ends; it never returns there. Gives the holder (null when the
  // fork or the channels failed: *report then says so as kKeyUnreadable) and fills *report.
  static std::unique_ptr<CKeyHolder> Start(const std::vector<std::string>& keyPaths,
                                           const KeyLoader& load, unsigned channels, bool confine,
                                           const SandboxPlan& plan, KeyHolderReport* report);

 private:
  CKeyHolder() = default;
  std::vector<int> m_channels;
  int m_child = -1;
  std::vector<std::unique_ptr<CPrivateKey>> m_owned;
  std::vector<const CPrivateKey*> m_keys;
};
