// QuorvinCli.exe --provision FOLDER: one machine's file and log on a folder or share that
// many machines write. The decisions are here, portable; the share, the clock and the
// random source come through CProvisionShare, the generation through CProvisionMachine
// (cli/win32/win32_provision_share.h and quorvin_cli.cpp on Windows, fakes in the tests).
//
// The share's layout: FOLDER\NAME.txt (or NAME-ADDRESS.txt) the uploads alone, their logs
// in FOLDER\logs\, and while a run has the turn for NAME the folder FOLDER\NAME.lock, which
// holds its owner file and the run's file and log made aside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Exit code of a run that wrote NAME-ADDRESS.txt and kept another address's NAME.txt.
constexpr int kExitKeptOtherFile = 10;

// How long a run waits for the turn, all waits together, however often the owner changes;
// and how long one owner may keep the turn before its run counts as ended without giving
// it back (a machine switched off midway). A run holds the turn for seconds.
constexpr std::uint64_t kTurnWaitLimitMilliseconds = 300'000;
constexpr std::uint64_t kStaleTurnMilliseconds = 120'000;
constexpr unsigned kTurnPollMilliseconds = 500;

constexpr wchar_t kProvisionLinePrefix[] = L"quorvin-provision: ";
constexpr wchar_t kLogsFolderName[] = L"logs";

// What an entry of the share is, seen without following it.
enum class ShareEntry { kMissing, kFolder, kFile, kReadOnlyFile, kLink, kUnreadable };

// What a read of a small file gave.
enum class ShareRead { kRead, kMissing, kLink, kFolder, kFailed };

class CProvisionShare {
 public:
  virtual ~CProvisionShare() = default;
  // What path is, a link seen as a link (a junction, symbolic link, mount point).
  virtual ShareEntry Look(const std::wstring& path) = 0;
  // FOLDER itself, as the administrator gave it: a folder there, through links.
  virtual bool IsFolder(const std::wstring& path) = 0;
  // Makes one folder; true when it was made by this call (false when anything is there).
  virtual bool MakeFolder(const std::wstring& path) = 0;
  // Keeps the folder path (no link) from being renamed or removed until ReleaseFolder;
  // false when it is no plain folder or cannot be held. One folder at a time.
  virtual bool HoldFolder(const std::wstring& path) = 0;
  // Lets the held folder go; with remove, removes its entries (links themselves, never
  // what they point at) and the folder.
  virtual void ReleaseFolder(bool remove) = 0;
  // Creates path as a new file (nothing of that name there, not even a link) holding text
  // in UTF-8.
  virtual bool WriteNewText(const std::wstring& path, const std::wstring& text) = 0;
  // The text of path, read as UTF-8, of which at most limit bytes are read; path must be
  // a plain file.
  virtual ShareRead ReadText(const std::wstring& path, std::size_t limit, std::wstring* text) = 0;
  // Renames from to to: fails when anything is at to. replacing: over a file at to.
  virtual bool Rename(const std::wstring& from, const std::wstring& to, bool replacing) = 0;
  virtual bool RemoveFile(const std::wstring& path) = 0;
  // Removes the folder path's entries (links themselves) and the folder; false when
  // anything stays.
  virtual bool RemoveFolder(const std::wstring& path) = 0;
  virtual std::uint64_t NowMilliseconds() = 0;
  virtual void Sleep(unsigned milliseconds) = 0;
  // size bytes from the system's random source; false when it gave none.
  virtual bool RandomBytes(unsigned char* bytes, std::size_t size) = 0;
};

// The generation as the front-end does it, and its console.
class CProvisionMachine {
 public:
  virtual ~CProvisionMachine() = default;
  virtual std::wstring ComputerName() = 0;
  // The device address the adapters give now, empty when none is valid.
  virtual std::wstring DeviceAddress() = 0;
  // What --adapters prints, each line ending in "\r\n".
  virtual std::wstring AdapterLines() = 0;
  // --sealed-address PATH: its exit code, and all it prints, lines ending in "\r\n".
  virtual int Generate(const std::wstring& path, std::wstring* printed) = 0;
  // A line of the run's own output.
  virtual void Print(bool error, const std::wstring& line) = 0;
};

// The folder as it is joined with names: one trailing "\" dropped, except a root's ("S:\",
// "\\server\share\"), which stays.
std::wstring ProvisionFolderOf(const std::wstring& folder);
// folder and name with one "\" between them.
std::wstring JoinedPath(const std::wstring& folder, const std::wstring& name);

// The device address a log records: its last "sealed device address:" line's, or in a log
// without one its last "device address:" line's; empty when that is no address text
// (six pairs of hexadecimal digits joined by "-").
std::wstring RecordedAddressOf(const std::wstring& log);

// Why a computer name cannot name files on the share; empty when it can.
std::wstring ComputerNameFault(const std::wstring& name);

// The names one run uses.
struct ProvisionNames {
  std::wstring folder;  // as ProvisionFolderOf gives it
  std::wstring name;    // the computer name
  std::wstring Lock() const { return JoinedPath(folder, name + L".lock"); }
  std::wstring Logs() const { return JoinedPath(folder, kLogsFolderName); }
  // The file and the log: NAME.txt, or NAME-ADDRESS.txt when address is given.
  std::wstring File(const std::wstring& address) const;
  std::wstring Log(const std::wstring& address) const;
  // Where a share laid out before the logs had a folder of their own kept NAME.log.
  std::wstring LogBesideFile() const { return JoinedPath(folder, name + L".log"); }
};

// The turn: how a wait for it ended.
enum class TurnResult { kHeld, kTimedOut, kLockIsLink, kLockIsFile, kCannotMake };

struct TurnOutcome {
  TurnResult result = TurnResult::kCannotMake;
  std::wstring takenOverOwner;      // the owner of a stale lock this run removed, if any
  std::vector<std::wstring> notes;  // lines for the log: a takeover's steps that went amiss
};

// Waits for the turn of names.name, at most kTurnWaitLimitMilliseconds in all, and takes
// over a lock whose owner has not changed for kStaleTurnMilliseconds: the lock is renamed
// away to a name of this run's own first, and removed only when the renamed lock's owner is
// the stale one; otherwise it is put back, or, when another run has made the lock again
// meanwhile, left under that name. token is this run's owner text. On kHeld the lock folder
// is held (CProvisionShare::HoldFolder) and its owner file holds token.
TurnOutcome TakeTurn(CProvisionShare& share, const ProvisionNames& names,
                     const std::wstring& token);

// The text of the owner file of the lock at lock: "none" when there is none, "unreadable"
// when it is no plain file.
std::wstring TurnOwner(CProvisionShare& share, const std::wstring& lock);

// A new owner token: 16 hexadecimal digits from the system's random source; empty when it
// gave none.
std::wstring NewTurnToken(CProvisionShare& share);

// The whole run; its exit code.
int Provision(const std::wstring& folder, CProvisionShare& share, CProvisionMachine& machine);
