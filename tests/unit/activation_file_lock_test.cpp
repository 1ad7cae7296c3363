// The machine's activation file lock: its name is the machine's, not a session's, and its
// descriptor lets every account that runs a generation wait on it, with the rights each
// program opens it with, while granting nothing to anyone unauthenticated.
#include "activation/activation_file_lock.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr unsigned long kGenericAll = 0x10000000;

std::string Narrow(const wchar_t* wide) {
  std::string narrow;
  for (const wchar_t* c = wide; *c != L'\0'; ++c) narrow += static_cast<char>(*c);
  return narrow;
}

// The rights an SDDL ACE may name by letters: generic and standard ones.
const std::map<std::string, unsigned long> kRightCodes = {
    {"GA", 0x10000000}, {"GX", 0x20000000}, {"GW", 0x40000000}, {"GR", 0x80000000},
    {"SD", 0x00010000}, {"RC", 0x00020000}, {"WD", 0x00040000}, {"WO", 0x00080000},
};

// Trustees by alias, and the well-known SIDs that stand for the same accounts.
const std::map<std::string, std::string> kTrusteeOfSid = {
    {"S-1-1-0", "WD"},      {"S-1-5-7", "AN"},      {"S-1-5-11", "AU"},
    {"S-1-5-18", "SY"},     {"S-1-5-32-544", "BA"}, {"S-1-5-32-545", "BU"},
    {"S-1-5-32-546", "BG"}, {"S-1-5-4", "IU"},      {"S-1-5-6", "SU"},
};

bool IsKnownAlias(const std::string& trustee) {
  for (const auto& sid : kTrusteeOfSid) {
    if (sid.second == trustee) return true;
  }
  return false;
}

// The rights of one ACE's rights field, or false when it holds anything not understood.
bool ReadRights(const std::string& field, unsigned long* rights) {
  static const std::regex number("0[xX][0-9A-Fa-f]{1,8}");
  if (std::regex_match(field, number)) {
    *rights = std::stoul(field, nullptr, 16);
    return true;
  }
  if (field.empty() || field.size() % 2 != 0) return false;
  *rights = 0;
  for (std::size_t at = 0; at < field.size(); at += 2) {
    const auto code = kRightCodes.find(field.substr(at, 2));
    if (code == kRightCodes.end()) return false;
    *rights |= code->second;
  }
  return true;
}

struct Dacl {
  std::string flags;
  std::map<std::string, unsigned long> allowed;  // trustee (alias or SID) to rights
  std::vector<std::string> refused;              // what was not understood
};

// The DACL of an SDDL text made only of "D:flags(ace)(ace)...". Understood are allow ACEs
// "(A;;rights;;;trustee)" without flags or object types; every other ACE, and any text
// outside the ACEs, is refused by name rather than skipped, since a skipped ACE may be
// the one that grants too much.
Dacl ParseDacl(const std::string& sddl) {
  Dacl dacl;
  static const std::regex head("^D:([A-Z]*)");
  std::smatch match;
  if (!std::regex_search(sddl, match, head)) {
    dacl.refused.push_back("not a DACL alone: " + sddl);
    return dacl;
  }
  dacl.flags = match[1];
  static const std::regex ace(
      R"(^\(([^;()]*);([^;()]*);([^;()]*);([^;()]*);([^;()]*);([^;()]*)\))");
  static const std::regex sid("S-1(-[0-9]+)+");
  std::string rest = match.suffix().str();
  while (!rest.empty()) {
    if (!std::regex_search(rest, match, ace)) {
      dacl.refused.push_back("text that is not an ACE: " + rest);
      break;
    }
    // The fields first: the match points into `rest`.
    const std::string text = match[0], type = match[1], flags = match[2], rightsField = match[3],
                      object = match[4], inherited = match[5];
    std::string trustee = match[6];
    rest = match.suffix().str();
    unsigned long rights = 0;
    if (type != "A" || !flags.empty() || !object.empty() || !inherited.empty() ||
        !ReadRights(rightsField, &rights)) {
      dacl.refused.push_back("an ACE not understood: " + text);
      continue;
    }
    if (std::regex_match(trustee, sid)) {
      const auto alias = kTrusteeOfSid.find(trustee);
      if (alias != kTrusteeOfSid.end()) trustee = alias->second;
    } else if (!IsKnownAlias(trustee)) {
      dacl.refused.push_back("a trustee not understood: " + text);
      continue;
    }
    dacl.allowed[trustee] |= rights;
  }
  return dacl;
}

// What is wrong with a lock descriptor, one line each; empty when nothing is.
std::vector<std::string> DescriptorFaults(const std::string& sddl) {
  const Dacl dacl = ParseDacl(sddl);
  std::vector<std::string> faults = dacl.refused;
  if (dacl.flags.find('P') == std::string::npos) faults.push_back("the DACL inherits");
  const auto rightsOf = [&dacl](const char* trustee) {
    const auto found = dacl.allowed.find(trustee);
    return found == dacl.allowed.end() ? 0ul : found->second;
  };
  struct Grant {
    const char* trustee;
    const char* who;
    bool granted;
  };
  const Grant grants[] = {
      {"SY", "LocalSystem: a computer start-up run", true},
      {"AU", "authenticated users: each logon run, and the services' accounts", true},
      {"WD", "everyone, the anonymous included", false},
      {"AN", "anonymous logons", false},
      {"BG", "guests", false},
  };
  for (const Grant& grant : grants) {
    const unsigned long rights = rightsOf(grant.trustee);
    // Full control covers the rights; otherwise each of them is granted by itself.
    const bool covers = (rights & kGenericAll) != 0 ||
                        (rights & kActivationFileLockAccess) == kActivationFileLockAccess;
    if (grant.granted && !covers) faults.push_back(std::string(grant.who) + ": cannot wait");
    if (!grant.granted && rights != 0) faults.push_back(std::string(grant.who) + ": granted");
  }
  // Accounts that are not administrators get no more than waiting and releasing: no way to
  // change the descriptor or take the mutex's ownership.
  if ((rightsOf("AU") & ~kActivationFileLockAccess) != 0) {
    faults.push_back("authenticated users: more than waiting and releasing");
  }
  return faults;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\n";
  return joined;
}

TEST(ActivationFileLock, IsNamedInTheMachinesNamespace) {
  const std::string name = Narrow(kActivationFileLockName);
  EXPECT_EQ(name.rfind("Global\\", 0), 0u) << name;
  EXPECT_EQ(name.find('\\', 7), std::string::npos) << "one name after the namespace: " << name;
}

TEST(ActivationFileLock, EveryAccountThatGeneratesMayWaitOnIt) {
  // Waiting needs SYNCHRONIZE, releasing MUTEX_MODIFY_STATE.
  EXPECT_EQ(kActivationFileLockAccess & 0x00100001ul, 0x00100001ul);
  const std::vector<std::string> faults = DescriptorFaults(Narrow(kActivationFileLockDescriptor));
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The check itself: descriptors it must pass and descriptors it must refuse, each for the
// reason given. A check that skipped what it cannot read would pass them all.
TEST(ActivationFileLock, TheDescriptorCheckRefusesWhatGrantsTooMuchOrIsNotUnderstood) {
  struct Case {
    const char* sddl;
    const char* fault;  // a part of the expected fault; nullptr: none
  };
  const Case cases[] = {
      {"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100001;;;AU)", nullptr},
      {"D:P(A;;GA;;;S-1-5-18)(A;;GA;;;S-1-5-32-544)(A;;0x00100001;;;S-1-5-11)", nullptr},
      {"D:P(A;;GA;;;SY)(A;;0x00100001;;;AU)(A;;GW;;;WD)", "everyone"},
      {"D:P(A;;GA;;;SY)(A;;0x00100001;;;AU)(A;;GR;;;S-1-1-0)", "everyone"},
      {"D:P(A;;GA;;;SY)(A;;0x00100001;;;AU)(A;;0x1;;;S-1-5-7)", "anonymous"},
      {"D:P(A;;GA;;;SY)(A;;0x00100001;;;AU)(A;;RC;;;BG)", "guests"},
      {"D:(A;;GA;;;SY)(A;;0x00100001;;;AU)", "inherits"},
      {"D:P(A;;GA;;;SY)(A;;0x00100000;;;AU)", "services' accounts: cannot wait"},
      {"D:P(A;;GA;;;SY)(A;;GA;;;AU)", "more than waiting"},
      {"D:P(A;;GA;;;SY)(A;;0x00100001;;;AU)(A;;ZZ;;;BG)", "not understood: (A;;ZZ;;;BG)"},
      {"D:P(A;;GA;;;SY)(A;;0x00100001;;;AU)(D;;GA;;;WD)", "not understood: (D;;GA;;;WD)"},
      {"D:P(A;CI;GA;;;SY)(A;;0x00100001;;;AU)", "not understood: (A;CI;GA;;;SY)"},
      {"D:P(A;;GA;;;SY)(A;;0x00100001;;;AU)(A;;GA;;;XX)", "trustee not understood"},
      {"D:P(A;;GA;;;SY)(A;;0x00100001;;;AU)(A;;GA;;;WD", "not an ACE"},
      {"O:BAD:P(A;;GA;;;SY)(A;;0x00100001;;;AU)", "not a DACL alone"},
  };
  for (const Case& c : cases) {
    const std::string faults = Joined(DescriptorFaults(c.sddl));
    if (c.fault == nullptr) {
      EXPECT_EQ(faults, "") << c.sddl;
    } else {
      EXPECT_NE(faults.find(c.fault), std::string::npos) << c.sddl << " gave:\n" << faults;
    }
  }
}

}  // namespace
