// The machine's activation file lock: its name is the machine's, not a session's, and its
// descriptor lets every account that runs a generation wait on it, with the rights each
// program opens it with, while granting nothing to anyone unauthenticated.
#include "activation/activation_file_lock.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

namespace {

constexpr unsigned long kGenericAll = 0x10000000;

std::string Narrow(const wchar_t* wide) {
  std::string narrow;
  for (const wchar_t* c = wide; *c != L'\0'; ++c) narrow += static_cast<char>(*c);
  return narrow;
}

struct Dacl {
  std::string flags;
  std::map<std::string, unsigned long> allowed;  // trustee to the rights allowed
  int otherAces = 0;                             // deny, audit, object or inherited ACEs
};

// The DACL of an SDDL text made only of "D:flags(ace)(ace)...": each ACE
// "(type;flags;rights;object;inherited object;trustee)", rights as "GA" or a number.
Dacl ParseDacl(const std::string& sddl) {
  Dacl dacl;
  const std::regex whole(R"(^D:([A-Z]*)((\([^()]*\))*)$)");
  std::smatch match;
  EXPECT_TRUE(std::regex_match(sddl, match, whole)) << sddl;
  if (match.empty()) return dacl;
  dacl.flags = match[1];
  const std::string aces = match[2];
  const std::regex ace(R"(\(([A-Z]+);([A-Z]*);([A-Z]+|0x[0-9A-Fa-f]+);([^;]*);([^;]*);([A-Z]+)\))");
  for (std::sregex_iterator it(aces.begin(), aces.end(), ace), end; it != end; ++it) {
    const std::smatch& a = *it;
    if (a[1] != "A" || !a[2].str().empty() || !a[4].str().empty() || !a[5].str().empty()) {
      ++dacl.otherAces;
      continue;
    }
    const std::string rights = a[3];
    const unsigned long value = rights == "GA"               ? kGenericAll
                                : rights.rfind("0x", 0) == 0 ? std::stoul(rights, nullptr, 16)
                                                             : 0;
    dacl.allowed[a[6]] |= value;
  }
  return dacl;
}

TEST(ActivationFileLock, IsNamedInTheMachinesNamespace) {
  const std::string name = Narrow(kActivationFileLockName);
  EXPECT_EQ(name.rfind("Global\\", 0), 0u) << name;
  EXPECT_EQ(name.find('\\', 7), std::string::npos) << "one name after the namespace: " << name;
}

TEST(ActivationFileLock, EveryAccountThatGeneratesMayWaitOnIt) {
  // Waiting needs SYNCHRONIZE, releasing MUTEX_MODIFY_STATE.
  EXPECT_EQ(kActivationFileLockAccess & 0x00100001ul, 0x00100001ul);
  const Dacl dacl = ParseDacl(Narrow(kActivationFileLockDescriptor));
  EXPECT_NE(dacl.flags.find('P'), std::string::npos) << "the DACL inherits nothing";
  EXPECT_EQ(dacl.otherAces, 0);
  struct Case {
    const char* trustee;
    const char* who;
    bool granted;
  };
  const Case cases[] = {
      {"SY", "LocalSystem: a computer start-up run", true},
      {"AU", "authenticated users: each logon run, and the services' accounts", true},
      {"WD", "everyone, the anonymous included", false},
      {"AN", "anonymous logons", false},
      {"BG", "guests", false},
  };
  for (const Case& c : cases) {
    const auto found = dacl.allowed.find(c.trustee);
    const unsigned long rights = found == dacl.allowed.end() ? 0 : found->second;
    if (!c.granted) {
      EXPECT_EQ(rights, 0u) << c.who;
      continue;
    }
    // Full control covers the rights; otherwise each of them is granted by itself.
    const bool covers = (rights & kGenericAll) != 0 ||
                        (rights & kActivationFileLockAccess) == kActivationFileLockAccess;
    EXPECT_TRUE(covers) << c.who << ": rights 0x" << std::hex << rights;
  }
  // Accounts that are not administrators get no more than waiting and releasing: no way to
  // change the descriptor or take the mutex's ownership.
  EXPECT_EQ(dacl.allowed.at("AU") & ~kActivationFileLockAccess, 0u);
}

}  // namespace
