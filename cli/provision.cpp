#include "cli/provision.h"

#include "activation/path_parts.h"

namespace {

constexpr wchar_t kOwnerFileName[] = L"owner";
constexpr std::size_t kOwnerLimit = 256;
// A log holds one run: the --adapters lines of two reads and a few more.
constexpr std::size_t kLogLimit = 256 * 1024;

std::wstring Line(const std::wstring& text) { return kProvisionLinePrefix + text; }
std::wstring Quote(const std::wstring& text) { return L"\"" + text + L"\""; }

wchar_t Upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

bool IsHexDigit(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f');
}

// Six pairs of hexadecimal digits joined by "-", as the front-end prints an address.
bool IsAddressText(const std::wstring& text) {
  if (text.size() != 17) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i % 3 == 2 ? text[i] != L'-' : !IsHexDigit(text[i])) return false;
  }
  return true;
}

std::vector<std::wstring> LinesOf(const std::wstring& text) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The words of a line between blanks and tabs.
std::vector<std::wstring> WordsOf(const std::wstring& line) {
  std::vector<std::wstring> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != L' ' && line[i] != L'\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The address after "sealed device address:" (sealed) or "device address:" on a line;
// empty when the line is neither.
std::wstring AddressOnLine(const std::wstring& line, bool sealed) {
  const std::vector<std::wstring> words = WordsOf(line);
  const std::size_t at = sealed ? 1 : 0;
  if (sealed && (words.empty() || words[0] != L"sealed")) return std::wstring();
  if (words.size() < at + 3 || words[at] != L"device" || words[at + 1] != L"address:") {
    return std::wstring();
  }
  return words[at + 2];
}

// The address a text's last line of that kind gives, when it is an address text.
std::wstring LastAddress(const std::wstring& text, bool sealed) {
  std::wstring found;
  for (const std::wstring& line : LinesOf(text)) {
    const std::wstring address = AddressOnLine(line, sealed);
    if (!address.empty()) found = address;
  }
  return IsAddressText(found) ? found : std::wstring();
}

// What an entry that is in the way is, for a line that names it.
std::wstring EntryWords(ShareEntry entry) {
  switch (entry) {
    case ShareEntry::kLink:
      return L"a link (a junction, symbolic link or mount point)";
    case ShareEntry::kFolder:
      return L"a folder";
    case ShareEntry::kReadOnlyFile:
      return L"a read-only file";
    case ShareEntry::kFile:
      return L"a file";
    default:
      return L"in use or not readable";
  }
}

ShareEntry EntryOfRead(ShareRead read) {
  switch (read) {
    case ShareRead::kLink:
      return ShareEntry::kLink;
    case ShareRead::kFolder:
      return ShareEntry::kFolder;
    case ShareRead::kMissing:
      return ShareEntry::kMissing;
    default:
      return ShareEntry::kUnreadable;
  }
}

// Shown in a log line: an owner file is anyone's to write.
std::wstring Printable(const std::wstring& text) {
  std::wstring shown;
  for (const wchar_t c : text) shown += c < L' ' || c == L'"' || c == 0x7F ? L'?' : c;
  return shown;
}

bool MakeFolderTree(CProvisionShare& share, const std::wstring& folder) {
  if (share.IsFolder(folder)) return true;
  const std::vector<std::wstring> chain = FolderChain(folder);
  if (chain.empty()) return false;  // a root that is not there
  for (const std::wstring& step : chain) {
    // Another machine making the folder at the same moment is no failure.
    if (!share.IsFolder(step) && !share.MakeFolder(step) && !share.IsFolder(step)) return false;
  }
  return true;
}

// Renames the stale lock away, then removes it only if it is still the stale owner's.
void TakeOver(CProvisionShare& share, const std::wstring& lock, const std::wstring& stale,
              const std::wstring& aside, TurnOutcome* outcome) {
  // Gone already, or renamed by another run, or (on Windows) held by a live run: wait on.
  if (!share.Rename(lock, aside, false)) return;
  const std::wstring owner = TurnOwner(share, aside);
  if (owner == stale) {
    outcome->takenOverOwner = stale;
    if (!share.RemoveFolder(aside)) {
      outcome->notes.push_back(Line(L"could not remove " + Quote(aside) +
                                    L", the stale lock moved aside; it is left there"));
    }
    return;
  }
  // A run took the turn between the look and the rename: its lock goes back.
  if (!share.Rename(aside, lock, false)) {
    outcome->notes.push_back(Line(L"moved " + Quote(lock) + L" of owner " +
                                  Quote(Printable(owner)) + L" aside as " + Quote(aside) +
                                  L" and could not put it back (another run made the lock "
                                  L"again meanwhile); it is left there"));
  }
}

}  // namespace

std::wstring ProvisionFolderOf(const std::wstring& folder) {
  std::wstring result = folder;
  if (!result.empty() && result.back() == L'\\' && result.size() - 1 > PathRootLength(result)) {
    result.pop_back();
  }
  return result;
}

std::wstring JoinedPath(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() == L'\\') return folder + name;
  return folder + L"\\" + name;
}

std::wstring RecordedAddressOf(const std::wstring& log) {
  const std::wstring sealed = LastAddress(log, true);
  return sealed.empty() ? LastAddress(log, false) : sealed;
}

std::wstring ComputerNameFault(const std::wstring& name) {
  if (name.empty()) return L"COMPUTERNAME is not set";
  for (const wchar_t c : name) {
    if (c < L' ' || std::wstring(L"\\/:*?\"<>|").find(c) != std::wstring::npos) {
      return L"the computer name " + Quote(Printable(name)) +
             L" holds a character no file name may hold";
    }
  }
  if (IsReservedDeviceName(name) || EndsInBlankOrDot(name) || name == L"." || name == L"..") {
    return L"the computer name " + Quote(name) + L" is no name Windows takes for a file";
  }
  return std::wstring();
}

std::wstring ProvisionNames::File(const std::wstring& address) const {
  return JoinedPath(folder, (address.empty() ? name : name + L"-" + address) + L".txt");
}

std::wstring ProvisionNames::Log(const std::wstring& address) const {
  return JoinedPath(Logs(), (address.empty() ? name : name + L"-" + address) + L".log");
}

std::wstring TurnOwner(CProvisionShare& share, const std::wstring& lock) {
  std::wstring owner;
  switch (share.ReadText(JoinedPath(lock, kOwnerFileName), kOwnerLimit, &owner)) {
    case ShareRead::kRead:
      break;
    case ShareRead::kMissing:
      return L"none";
    default:
      return L"unreadable";
  }
  while (!owner.empty() &&
         (owner.back() == L'\n' || owner.back() == L'\r' || owner.back() == L' ')) {
    owner.pop_back();
  }
  return owner;
}

std::wstring NewTurnToken(CProvisionShare& share) {
  unsigned char bytes[8] = {};
  if (!share.RandomBytes(bytes, sizeof bytes)) return std::wstring();
  static const wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring token;
  for (const unsigned char byte : bytes) {
    token += kDigits[byte >> 4];
    token += kDigits[byte & 15];
  }
  return token;
}

TurnOutcome TakeTurn(CProvisionShare& share, const ProvisionNames& names,
                     const std::wstring& token) {
  TurnOutcome outcome;
  const std::wstring lock = names.Lock();
  const std::uint64_t start = share.NowMilliseconds();
  std::wstring seen;
  bool looked = false;
  std::uint64_t seenSince = start;
  int unmade = 0;
  int takeovers = 0;
  for (;;) {
    if (share.MakeFolder(lock)) {
      // The turn is the lock's owner file: whoever makes it first has it, so a lock made
      // and at once taken over as ownerless cannot give two runs the turn.
      if (share.HoldFolder(lock) && share.WriteNewText(JoinedPath(lock, kOwnerFileName), token) &&
          TurnOwner(share, lock) == token) {
        outcome.result = TurnResult::kHeld;
        return outcome;
      }
      share.ReleaseFolder(false);
    } else {
      switch (share.Look(lock)) {
        case ShareEntry::kLink:
          outcome.result = TurnResult::kLockIsLink;
          return outcome;
        case ShareEntry::kFile:
        case ShareEntry::kReadOnlyFile:
          outcome.result = TurnResult::kLockIsFile;
          return outcome;
        case ShareEntry::kMissing:
          // Removed between the two steps, or it cannot be made at all.
          if (++unmade >= 3) {
            outcome.result = TurnResult::kCannotMake;
            return outcome;
          }
          continue;
        case ShareEntry::kFolder:
        case ShareEntry::kUnreadable: {
          unmade = 0;
          const std::wstring owner = TurnOwner(share, lock);
          const std::uint64_t now = share.NowMilliseconds();
          if (!looked || owner != seen) {
            looked = true;
            seen = owner;
            seenSince = now;
          } else if (now - seenSince >= kStaleTurnMilliseconds) {
            const std::wstring aside =
                lock + L".~" + token + (takeovers == 0 ? L"" : L"-" + std::to_wstring(takeovers));
            ++takeovers;
            TakeOver(share, lock, seen, aside, &outcome);
            looked = false;
            continue;
          }
          break;
        }
      }
    }
    if (share.NowMilliseconds() - start >= kTurnWaitLimitMilliseconds) {
      outcome.result = TurnResult::kTimedOut;
      return outcome;
    }
    share.Sleep(kTurnPollMilliseconds);
  }
}

namespace {

void PrintLines(CProvisionMachine& machine, bool error, const std::wstring& text) {
  for (const std::wstring& line : LinesOf(text)) machine.Print(error, line);
}

int NoAddress(CProvisionMachine& machine) {
  machine.Print(true, Line(L"no valid device address (the network adapters may not be up "
                           L"yet); nothing was written, run again later"));
  PrintLines(machine, true, machine.AdapterLines());
  return 4;
}

// The folder for the logs: made when missing, never a link or a file. Empty when fine,
// else the line that says why not.
std::wstring LogsFolderFault(CProvisionShare& share, const std::wstring& logs) {
  ShareEntry entry = share.Look(logs);
  if (entry == ShareEntry::kMissing) {
    share.MakeFolder(logs);
    entry = share.Look(logs);
  }
  switch (entry) {
    case ShareEntry::kFolder:
      return std::wstring();
    case ShareEntry::kLink:
    case ShareEntry::kFile:
    case ShareEntry::kReadOnlyFile:
      return Line(Quote(logs) + L" is " + EntryWords(entry) +
                  L", not the folder for the logs: it is left as it is; nothing was written");
    default:
      return Line(L"cannot make or reach the folder " + Quote(logs) + L"; nothing was written");
  }
}

// Whether a file may be put at path: nothing there, or a plain file.
bool MayReplace(ShareEntry entry) {
  return entry == ShareEntry::kMissing || entry == ShareEntry::kFile;
}

}  // namespace

int Provision(const std::wstring& folderArgument, CProvisionShare& share,
              CProvisionMachine& machine) {
  ProvisionNames names;
  names.folder = ProvisionFolderOf(folderArgument);
  names.name = machine.ComputerName();
  const std::wstring nameFault = ComputerNameFault(names.name);
  if (!nameFault.empty()) {
    machine.Print(true, Line(nameFault));
    return 64;
  }
  // This machine's address now only decides whether to go on: the file is named by the
  // address that the generation itself reports as sealed.
  const std::wstring address = machine.DeviceAddress();
  if (address.empty()) return NoAddress(machine);
  if (!MakeFolderTree(share, names.folder)) {
    machine.Print(true, Line(L"cannot make or reach the folder " + Quote(names.folder) +
                             L"; nothing was written"));
    return 6;
  }
  const std::wstring logsFault = LogsFolderFault(share, names.Logs());
  if (!logsFault.empty()) {
    machine.Print(true, logsFault);
    return 6;
  }

  const std::wstring token = NewTurnToken(share);
  if (token.empty()) {
    machine.Print(true, Line(L"the system's random source gave no owner token for the turn; "
                             L"nothing was written"));
    return 7;
  }
  const std::wstring lock = names.Lock();
  const TurnOutcome turn = TakeTurn(share, names, token);
  switch (turn.result) {
    case TurnResult::kHeld:
      break;
    case TurnResult::kTimedOut:
      machine.Print(true, Line(L"waited 5 minutes for the turn (other runs held " + Quote(lock) +
                               L" all that time); nothing was written, run again later"));
      return 7;
    case TurnResult::kLockIsLink:
    case TurnResult::kLockIsFile:
      machine.Print(true,
                    Line(Quote(lock) + L" is " +
                         EntryWords(turn.result == TurnResult::kLockIsLink ? ShareEntry::kLink
                                                                           : ShareEntry::kFile) +
                         L", not the folder that gives runs of one name their turn: it "
                         L"is left as it is; nothing was written"));
      return 7;
    case TurnResult::kCannotMake:
      machine.Print(true, Line(L"cannot make " + Quote(lock) +
                               L", the folder that gives runs of one name their turn (the "
                               L"account needs the right to create folders there); nothing "
                               L"was written"));
      return 7;
  }

  const std::wstring made = JoinedPath(lock, token + L".txt");
  std::wstring log;
  int code = machine.Generate(made, &log);
  if (code == 4) {
    // The adapter went between the two reads: as at the start, nothing is left behind.
    PrintLines(machine, true, log);
    share.ReleaseFolder(true);
    return NoAddress(machine);
  }
  const std::wstring sealed = LastAddress(log, true);
  // A failed run's log goes where this machine's file would have gone by the address it
  // had at the start.
  const std::wstring own = sealed.empty() ? address : sealed;

  // Whose NAME.txt is there: the address its log records.
  std::wstring kept;
  std::vector<std::wstring> lines;
  bool refused = false;
  if (share.Look(names.File(L"")) != ShareEntry::kMissing) {
    std::wstring record = names.Log(L"");
    std::wstring recorded;
    ShareRead read = share.ReadText(record, kLogLimit, &recorded);
    if (read == ShareRead::kMissing) {
      record = names.LogBesideFile();
      read = share.ReadText(record, kLogLimit, &recorded);
    }
    if (read == ShareRead::kRead) {
      const std::wstring other = RecordedAddressOf(recorded);
      if (!other.empty() && !SameIgnoringCase(other, own)) kept = other;
    } else if (read != ShareRead::kMissing) {
      lines.push_back(Line(Quote(record) + L" is " + EntryWords(EntryOfRead(read)) + L": whose " +
                           Quote(names.File(L"")) +
                           L" is cannot be told, so both are left as they were"));
      refused = true;
    }
  }
  const std::wstring file = names.File(kept.empty() ? L"" : own);
  const std::wstring logPath = names.Log(kept.empty() ? L"" : own);

  if (code == 0 && sealed.empty()) code = 5;  // no front-end succeeds without saying it
  if (code == 0 && refused) code = 7;
  if (code == 0) {
    const ShareEntry fileEntry = share.Look(file);
    const ShareEntry logEntry = share.Look(logPath);
    if (TurnOwner(share, lock) != token) {
      lines.push_back(Line(Quote(lock) + L" no longer holds this run's turn: this run's file "
                                         L"is not put in place"));
      code = 7;
    } else if (fileEntry == ShareEntry::kLink) {
      lines.push_back(
          Line(Quote(file) + L" is " + EntryWords(fileEntry) + L": it is left as it was"));
      code = 7;
    } else if (!MayReplace(fileEntry)) {
      lines.push_back(
          Line(Quote(file) + L" is a folder, a read-only file, or in use: it is left as it was"));
      code = 7;
    } else if (!MayReplace(logEntry)) {
      lines.push_back(Line(Quote(logPath) + L" is " + EntryWords(logEntry) +
                           L": it is left as it was, and this run's file is not put in place"));
      code = 7;
    } else if (!share.Rename(made, file, true)) {
      lines.push_back(
          Line(Quote(file) + L" is a folder, a read-only file, or in use: it is left as it was"));
      code = 7;
    } else if (!kept.empty()) {
      code = kExitKeptOtherFile;
    }
  }

  // What identified the machine, so that a changed identity can be explained later: a
  // read of its own, after the one sealed.
  log += machine.AdapterLines();
  for (const std::wstring& line : lines) {
    log += line + L"\r\n";
    machine.Print(true, line);
  }
  if (!turn.takenOverOwner.empty()) {
    log += Line(L"took over " + Quote(lock) + L", whose owner " +
                Quote(Printable(turn.takenOverOwner)) + L" had not ended its run for 2 minutes") +
           L"\r\n";
  }
  for (const std::wstring& note : turn.notes) log += note + L"\r\n";
  const std::wstring wrote = Line(L"wrote " + Quote(file));
  if (code == 0) log += wrote + L"\r\n";
  if (code == kExitKeptOtherFile) {
    const std::vector<std::wstring> keptLines = {
        Line(L"kept " + Quote(names.File(L"")) + L": its log records device address " + kept +
             L", this machine's is " + own +
             L" (another machine of this name, or this one with another adapter)"),
        Line(L"this machine's file is " + Quote(file) + L", newer than " + Quote(names.File(L"")) +
             L"; upload the one that belongs to the machine")};
    for (const std::wstring& line : keptLines) {
      log += line + L"\r\n";
      machine.Print(true, line);
    }
  }
  log += L"exit " + std::to_wstring(code) + L"\r\n";

  // The log is made aside and moved whole: a log holds one run and nothing of another's.
  const std::wstring madeLog = JoinedPath(lock, token + L".log");
  const bool logged = MayReplace(share.Look(logPath)) && share.WriteNewText(madeLog, log) &&
                      share.Rename(madeLog, logPath, true);
  if (!logged) {
    machine.Print(true, Line(L"cannot replace " + Quote(logPath) + L"; this run's log follows"));
    PrintLines(machine, true, log);
  }
  share.ReleaseFolder(true);
  if (code == 0) machine.Print(false, wrote);
  return code;
}
