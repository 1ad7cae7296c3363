// --provision's decisions on a share kept in memory: names, the log's record, the turn and
// its takeover, and what a run leaves on a share that holds links, folders and files where
// it expects others.
#include "cli/provision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

struct FakeEntry {
  ShareEntry kind = ShareEntry::kFile;
  std::wstring text;
};

// Paths as given, case kept; a folder's entries are the paths below it.
class CFakeShare : public CProvisionShare {
 public:
  std::map<std::wstring, FakeEntry> entries;
  std::uint64_t now = 1'000'000;
  std::function<void()> onSleep;  // another machine's doings
  std::function<void(const std::wstring&, const std::wstring&)> beforeRename;
  std::wstring held;
  unsigned char nextRandom = 0x10;

  void AddFolder(const std::wstring& path) { entries[path] = {ShareEntry::kFolder, L""}; }
  void AddFile(const std::wstring& path, const std::wstring& text) {
    entries[path] = {ShareEntry::kFile, text};
  }
  bool Has(const std::wstring& path) const { return entries.count(path) != 0; }
  std::wstring TextOf(const std::wstring& path) const {
    const auto found = entries.find(path);
    return found == entries.end() ? L"(missing)" : found->second.text;
  }
  std::vector<std::wstring> Below(const std::wstring& folder) const {
    std::vector<std::wstring> below;
    for (const auto& entry : entries) {
      if (entry.first.rfind(folder + L"\\", 0) == 0) below.push_back(entry.first);
    }
    return below;
  }

  ShareEntry Look(const std::wstring& path) override {
    const auto found = entries.find(path);
    return found == entries.end() ? ShareEntry::kMissing : found->second.kind;
  }
  bool IsFolder(const std::wstring& path) override {
    const ShareEntry entry = Look(path);
    return entry == ShareEntry::kFolder || entry == ShareEntry::kLink || IsRoot(path);
  }
  bool MakeFolder(const std::wstring& path) override {
    if (Has(path) || !ParentIsFolder(path)) return false;
    AddFolder(path);
    return true;
  }
  bool HoldFolder(const std::wstring& path) override {
    if (Look(path) != ShareEntry::kFolder) return false;
    held = path;
    return true;
  }
  void ReleaseFolder(bool remove) override {
    if (remove && !held.empty()) RemoveFolder(held);
    held.clear();
  }
  bool WriteNewText(const std::wstring& path, const std::wstring& text) override {
    if (Has(path) || !ParentIsFolder(path)) return false;
    AddFile(path, text);
    return true;
  }
  ShareRead ReadText(const std::wstring& path, std::size_t, std::wstring* text) override {
    switch (Look(path)) {
      case ShareEntry::kMissing:
        return ShareRead::kMissing;
      case ShareEntry::kLink:
        return ShareRead::kLink;
      case ShareEntry::kFolder:
        return ShareRead::kFolder;
      case ShareEntry::kUnreadable:
        return ShareRead::kFailed;
      default:
        *text = entries[path].text;
        return ShareRead::kRead;
    }
  }
  bool Rename(const std::wstring& from, const std::wstring& to, bool replacing) override {
    if (beforeRename) beforeRename(from, to);
    if (!Has(from) || held == from) return false;
    if (Has(to) && !(replacing && Look(to) == ShareEntry::kFile)) return false;
    std::map<std::wstring, FakeEntry> moved;
    for (auto it = entries.begin(); it != entries.end();) {
      if (it->first == from || it->first.rfind(from + L"\\", 0) == 0) {
        moved[to + it->first.substr(from.size())] = it->second;
        it = entries.erase(it);
      } else {
        ++it;
      }
    }
    for (const auto& entry : moved) entries[entry.first] = entry.second;
    return true;
  }
  bool RemoveFile(const std::wstring& path) override { return entries.erase(path) != 0; }
  bool RemoveFolder(const std::wstring& path) override {
    if (Look(path) != ShareEntry::kFolder) return false;
    for (const std::wstring& below : Below(path)) entries.erase(below);
    entries.erase(path);
    return true;
  }
  std::uint64_t NowMilliseconds() override { return now; }
  void Sleep(unsigned milliseconds) override {
    now += milliseconds;
    if (onSleep) onSleep();
  }
  bool RandomBytes(unsigned char* bytes, std::size_t size) override {
    for (std::size_t i = 0; i < size; ++i) bytes[i] = nextRandom;
    ++nextRandom;
    return true;
  }

 private:
  // "S:", "S:\", "\\server\share" and "\\server\share\" are there.
  static bool IsRoot(std::wstring path) {
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    if (path == L"S:") return true;
    return path.compare(0, 2, L"\\\\") == 0 && std::count(path.begin(), path.end(), L'\\') == 3;
  }
  bool ParentIsFolder(const std::wstring& path) {
    const std::size_t last = path.rfind(L'\\');
    return last != std::wstring::npos && last + 1 < path.size() && IsFolder(path.substr(0, last));
  }
};

class CFakeMachine : public CProvisionMachine {
 public:
  explicit CFakeMachine(CFakeShare& share) : m_share(share) {}
  std::wstring name = L"LAB-07";
  std::wstring address = L"00-1A-2B-3C-4D-5E";
  int generateCode = 0;
  std::vector<std::wstring> output;  // "out: " or "err: " and the line

  std::wstring ComputerName() override { return name; }
  std::wstring DeviceAddress() override { return address; }
  std::wstring AdapterLines() override {
    return L"device address: " + (address.empty() ? L"none, no valid address" : address) +
           L" (adapter 1)\r\n";
  }
  int Generate(const std::wstring& path, std::wstring* printed) override {
    if (generateCode != 0) {
      *printed = L"文件保存路径无效或无读写权限！\r\n";
      return generateCode;
    }
    m_share.AddFile(path, L"sealed for " + address);
    *printed =
        L"激活信息文件生成成功！\r\n" + path + L"\r\nsealed device address: " + address + L"\r\n";
    return 0;
  }
  void Print(bool error, const std::wstring& line) override {
    output.push_back((error ? L"err: " : L"out: ") + line);
  }
  bool Said(const std::wstring& piece) const {
    for (const std::wstring& line : output) {
      if (line.find(piece) != std::wstring::npos) return true;
    }
    return false;
  }

 private:
  CFakeShare& m_share;
};

const std::wstring kOther = L"00-1A-2B-3C-4D-5F";

std::wstring LastLine(const std::wstring& text) {
  std::wstring trimmed = text;
  while (!trimmed.empty() && (trimmed.back() == L'\n' || trimmed.back() == L'\r'))
    trimmed.pop_back();
  return trimmed.substr(trimmed.rfind(L'\n') + 1);
}

TEST(ProvisionNames, RootsAndTrailingBackslashes) {
  struct Case {
    const wchar_t* folder;
    const wchar_t* file;
    const wchar_t* log;
  };
  const Case cases[] = {
      {L"S:\\", L"S:\\LAB-07.txt", L"S:\\logs\\LAB-07.log"},
      {L"\\\\server\\share\\", L"\\\\server\\share\\LAB-07.txt",
       L"\\\\server\\share\\logs\\LAB-07.log"},
      {L"\\\\server\\share", L"\\\\server\\share\\LAB-07.txt",
       L"\\\\server\\share\\logs\\LAB-07.log"},
      {L"C:\\act\\", L"C:\\act\\LAB-07.txt", L"C:\\act\\logs\\LAB-07.log"},
      {L"C:\\act", L"C:\\act\\LAB-07.txt", L"C:\\act\\logs\\LAB-07.log"},
  };
  for (const Case& c : cases) {
    ProvisionNames names;
    names.folder = ProvisionFolderOf(c.folder);
    names.name = L"LAB-07";
    EXPECT_EQ(names.File(L""), c.file) << c.folder;
    EXPECT_EQ(names.Log(L""), c.log) << c.folder;
  }
}

TEST(ProvisionRecord, TheSealedAddressElseTheListedOneAndOnlyAnAddressText) {
  struct Case {
    const wchar_t* log;
    const wchar_t* recorded;
  };
  const Case cases[] = {
      {L"x\r\nsealed device address: 00-1A-2B-3C-4D-5E\r\ndevice address: 02-00-00-00-00-01 "
       L"(adapter 2)\r\n",
       L"00-1A-2B-3C-4D-5E"},
      {L"device address: 00-1a-2b-3c-4d-5e (adapter 1)\r\nexit 6\r\n", L"00-1a-2b-3c-4d-5e"},
      {L"device address: 02-00-00-00-00-01 (adapter 1)\r\ndevice address: 02-00-00-00-00-02 "
       L"(adapter 1)\r\n",
       L"02-00-00-00-00-02"},
      {L"device address: none, no valid address\r\nexit 4\r\n", L""},
      // Anyone who may write the share may write a log: nothing but an address passes.
      {L"sealed device address: 02\"&MARK&\"\r\ndevice address: 0)&MARK (adapter 1)\r\n", L""},
      {L"sealed device address: 00-1A-2B-3C-4D-5E0\r\n", L""},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordedAddressOf(c.log), c.recorded) << c.log;
}

TEST(ProvisionRecord, ComputerNamesThatCannotNameAFile) {
  for (const wchar_t* name : {L"", L"LAB/07", L"LAB\\07", L"LAB:07", L"NUL", L"LAB."}) {
    EXPECT_NE(ComputerNameFault(name), L"") << name;
  }
  for (const wchar_t* name : {L"LAB-07", L"LAB&MARK ^x )y", L"LAB%PATH%"}) {
    EXPECT_EQ(ComputerNameFault(name), L"") << name;
  }
}

// One run on a share prepared as each case says: its exit code, and what the share then
// holds at the names that matter.
TEST(ProvisionRun, OutcomesOnPreparedShares) {
  struct Case {
    const char* what;
    std::function<void(CFakeShare&, CFakeMachine&)> prepare;
    int code;
    std::vector<std::wstring> present;  // besides the folder's own entries
    std::wstring said;                  // a piece of the output or the log
  };
  const std::wstring folder = L"S:\\act";
  const std::wstring file = folder + L"\\LAB-07.txt";
  const std::wstring log = folder + L"\\logs\\LAB-07.log";
  const std::wstring ownFile = folder + L"\\LAB-07-00-1A-2B-3C-4D-5E.txt";
  const auto otherMachine = [=](CFakeShare& share) {
    share.AddFolder(folder);
    share.AddFolder(folder + L"\\logs");
    share.AddFile(file, L"sealed for " + kOther);
    share.AddFile(log, L"sealed device address: " + kOther + L"\r\nexit 0\r\n");
  };
  const Case cases[] = {
      {"a new folder",
       [](CFakeShare&, CFakeMachine&) {},
       0,
       {file, log},
       L"wrote \"S:\\act\\LAB-07.txt\""},
      {"the same machine again",
       [=](CFakeShare& share, CFakeMachine& machine) {
         otherMachine(share);
         share.entries[file].text = L"sealed for " + machine.address;
         share.entries[log].text = L"sealed device address: " + machine.address + L"\r\n";
       },
       0,
       {file, log},
       L"wrote"},
      {"another machine of the name",
       [=](CFakeShare& share, CFakeMachine&) { otherMachine(share); },
       10,
       {file, log, ownFile, folder + L"\\logs\\LAB-07-00-1A-2B-3C-4D-5E.log"},
       L"kept \"S:\\act\\LAB-07.txt\": its log records device address " + kOther},
      {"another machine's log where older kits kept it",
       [=](CFakeShare& share, CFakeMachine&) {
         otherMachine(share);
         share.entries[folder + L"\\LAB-07.log"] = share.entries[log];
         share.entries.erase(log);
       },
       10,
       {file, ownFile},
       L"kept"},
      {"no address",
       [](CFakeShare&, CFakeMachine& machine) { machine.address.clear(); },
       4,
       {},
       L"no valid device address"},
      {"the target a folder",
       [=](CFakeShare& share, CFakeMachine&) {
         share.AddFolder(folder);
         share.AddFolder(file);
       },
       7,
       {log},
       L"\"S:\\act\\LAB-07.txt\" is a folder, a read-only file, or in use"},
      {"the target a read-only file",
       [=](CFakeShare& share, CFakeMachine&) {
         share.AddFolder(folder);
         share.entries[file] = {ShareEntry::kReadOnlyFile, L"earlier"};
       },
       7,
       {file, log},
       L"is a folder, a read-only file, or in use: it is left as it was"},
      {"the target a link",
       [=](CFakeShare& share, CFakeMachine&) {
         share.AddFolder(folder);
         share.entries[file] = {ShareEntry::kLink, L""};
       },
       7,
       {log},
       L"\"S:\\act\\LAB-07.txt\" is a link"},
      {"the log a link",
       [=](CFakeShare& share, CFakeMachine&) {
         share.AddFolder(folder);
         share.AddFolder(folder + L"\\logs");
         share.entries[log] = {ShareEntry::kLink, L""};
       },
       7,
       {},
       L"cannot replace \"S:\\act\\logs\\LAB-07.log\"; this run's log follows"},
      {"the log a folder beside another machine's file",
       [=](CFakeShare& share, CFakeMachine&) {
         otherMachine(share);
         share.entries[log] = {ShareEntry::kFolder, L""};
       },
       7,
       {file},
       L"\"S:\\act\\logs\\LAB-07.log\" is a folder: whose"},
      {"the lock a link",
       [=](CFakeShare& share, CFakeMachine&) {
         share.AddFolder(folder);
         share.entries[folder + L"\\LAB-07.lock"] = {ShareEntry::kLink, L""};
       },
       7,
       {},
       L"\"S:\\act\\LAB-07.lock\" is a link"},
      {"the lock a file",
       [=](CFakeShare& share, CFakeMachine&) {
         share.AddFolder(folder);
         share.AddFile(folder + L"\\LAB-07.lock", L"");
       },
       7,
       {},
       L"\"S:\\act\\LAB-07.lock\" is a file, not the folder"},
      {"the logs folder a link",
       [=](CFakeShare& share, CFakeMachine&) {
         share.AddFolder(folder);
         share.entries[folder + L"\\logs"] = {ShareEntry::kLink, L""};
       },
       6,
       {},
       L"\"S:\\act\\logs\" is a link"},
      {"the logs folder a file",
       [=](CFakeShare& share, CFakeMachine&) {
         share.AddFolder(folder);
         share.AddFile(folder + L"\\logs", L"");
       },
       6,
       {},
       L"\"S:\\act\\logs\" is a file"},
      {"the front-end fails",
       [](CFakeShare&, CFakeMachine& machine) { machine.generateCode = 7; },
       7,
       {log},
       L"exit 7"},
  };
  for (const Case& c : cases) {
    CFakeShare share;
    CFakeMachine machine(share);
    c.prepare(share, machine);
    const auto before = share.entries;
    EXPECT_EQ(Provision(L"S:\\act\\", share, machine), c.code) << c.what;
    for (const std::wstring& path : c.present)
      EXPECT_TRUE(share.Has(path)) << c.what << ": " << path;
    std::wstring seen;
    for (const std::wstring& line : machine.output) seen += line + L"\n";
    for (const auto& entry : share.entries) seen += entry.second.text;
    EXPECT_NE(seen.find(c.said), std::wstring::npos) << c.what;
    // No lock and nothing made aside stays; nothing of another machine changes.
    EXPECT_FALSE(share.Has(folder + L"\\LAB-07.lock") &&
                 share.Look(folder + L"\\LAB-07.lock") == ShareEntry::kFolder)
        << c.what;
    for (const auto& entry : before) {
      if (entry.second.text.find(kOther) == std::wstring::npos) continue;
      EXPECT_EQ(share.TextOf(entry.first), entry.second.text) << c.what << ": " << entry.first;
    }
    if (c.code == 4) {
      EXPECT_TRUE(share.entries.empty()) << c.what;
    }
    if (share.Has(log) && share.Look(log) == ShareEntry::kFile && c.code != 10) {
      EXPECT_EQ(LastLine(share.TextOf(log)), L"exit " + std::to_wstring(c.code)) << c.what;
    }
  }
}

TEST(ProvisionRun, ADriveRootAndAShareRootAreFolders) {
  for (const wchar_t* root : {L"S:\\", L"\\\\server\\share\\"}) {
    CFakeShare share;
    CFakeMachine machine(share);
    EXPECT_EQ(Provision(root, share, machine), 0) << root;
    EXPECT_TRUE(share.Has(std::wstring(root) + L"LAB-07.txt")) << root;
    EXPECT_TRUE(share.Has(std::wstring(root) + L"logs\\LAB-07.log")) << root;
  }
}

const std::wstring kLock = L"S:\\act\\LAB-07.lock";

// A lock whose run ended without giving it back.
void AddStaleLock(CFakeShare& share, const std::wstring& owner) {
  share.AddFolder(L"S:\\act");
  share.AddFolder(kLock);
  share.AddFile(kLock + L"\\owner", owner);
  share.AddFile(kLock + L"\\dead.txt", L"sealed for a run that never ended");
}

TEST(ProvisionTurn, AStaleLockIsTakenOverAfterTwoMinutes) {
  CFakeShare share;
  CFakeMachine machine(share);
  AddStaleLock(share, L"feedfacefeedface");
  const std::uint64_t start = share.now;
  EXPECT_EQ(Provision(L"S:\\act", share, machine), 0);
  EXPECT_GE(share.now - start, kStaleTurnMilliseconds);
  EXPECT_LT(share.now - start, kStaleTurnMilliseconds + 2 * kTurnPollMilliseconds);
  EXPECT_NE(share.TextOf(L"S:\\act\\logs\\LAB-07.log")
                .find(L"took over \"S:\\act\\LAB-07.lock\", whose owner \"feedfacefeedface\""),
            std::wstring::npos);
  EXPECT_EQ(share.Below(L"S:\\act").size(), 3u) << "the file, the logs folder and the log";
}

TEST(ProvisionTurn, AnOwnerRewrittenAllTheTimeEndsTheWaitWithinItsBound) {
  CFakeShare share;
  CFakeMachine machine(share);
  AddStaleLock(share, L"0");
  int rewrites = 0;
  share.onSleep = [&] { share.entries[kLock + L"\\owner"].text = std::to_wstring(++rewrites); };
  const std::uint64_t start = share.now;
  EXPECT_EQ(Provision(L"S:\\act", share, machine), 7);
  EXPECT_LE(share.now - start, kTurnWaitLimitMilliseconds + kTurnPollMilliseconds);
  EXPECT_TRUE(machine.Said(L"waited 5 minutes for the turn"));
  EXPECT_TRUE(share.Has(kLock + L"\\dead.txt")) << "the other run's lock is left as it is";
  EXPECT_FALSE(share.Has(L"S:\\act\\LAB-07.txt"));
}

// Between the look that found the lock stale and the rename, the stale lock went and a
// new run made the lock: the takeover must not remove that run's lock.
TEST(ProvisionTurn, ATakeoverLeavesALockThatAnotherRunHasJustTaken) {
  struct Case {
    const char* what;
    bool madeAgain;  // a third run makes the lock while the second one's is aside
  };
  for (const Case c : {Case{"put back", false}, Case{"left aside", true}}) {
    CFakeShare share;
    CFakeMachine machine(share);
    AddStaleLock(share, L"feedfacefeedface");
    bool swapped = false;
    bool looked = false;
    std::wstring aside;
    std::wstring ownerThen;
    std::wstring fileThen;
    share.beforeRename = [&](const std::wstring& from, const std::wstring& to) {
      if (!swapped && from == kLock) {
        swapped = true;
        aside = to;
        share.RemoveFolder(kLock);
        share.AddFolder(kLock);
        share.AddFile(kLock + L"\\owner", L"fresh");
        share.AddFile(kLock + L"\\fresh.txt", L"the new run's file");
      } else if (c.madeAgain && from == aside && to == kLock && !share.Has(kLock)) {
        share.AddFolder(kLock);
        share.AddFile(kLock + L"\\owner", L"third");
      }
    };
    // At the wait after the takeover: where the fresh run's lock is; then the run that has
    // the lock ends.
    share.onSleep = [&] {
      if (!swapped || looked) return;
      looked = true;
      const std::wstring freshAt = c.madeAgain ? aside : kLock;
      ownerThen = share.TextOf(freshAt + L"\\owner");
      fileThen = share.TextOf(freshAt + L"\\fresh.txt");
      share.RemoveFolder(kLock);
    };
    EXPECT_EQ(Provision(L"S:\\act", share, machine), 0) << c.what;
    ASSERT_TRUE(looked) << c.what;
    EXPECT_EQ(ownerThen, L"fresh") << c.what;
    EXPECT_EQ(fileThen, L"the new run's file") << c.what;
    if (c.madeAgain) {
      EXPECT_EQ(share.TextOf(aside + L"\\fresh.txt"), L"the new run's file") << c.what;
      EXPECT_NE(share.TextOf(L"S:\\act\\logs\\LAB-07.log").find(L"could not put it back"),
                std::wstring::npos)
          << c.what;
    }
  }
}

}  // namespace
