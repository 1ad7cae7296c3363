// The activation file lock: a file in the target's folder, so that only those who may make
// files there can hold it, with a name no other step of the write takes for its own.
#include "activation/activation_file_lock.h"

#include <gtest/gtest.h>

#include <string>

#include "activation/path_parts.h"

namespace {

std::string Narrow(const std::wstring& wide) { return std::string(wide.begin(), wide.end()); }

TEST(ActivationFileLockPath, BesideTheTargetInItsFolder) {
  struct Case {
    std::wstring target;
    std::wstring lock;
  };
  const Case cases[] = {
      {L"C:\\Vandrel\\ActiveInfo.txt", L"C:\\Vandrel\\Quorvin.ActivationFile.lock"},
      {L"C:\\Vandrel\\sub\\other.txt", L"C:\\Vandrel\\sub\\Quorvin.ActivationFile.lock"},
      // Roots are folders like any other.
      {L"S:\\ActiveInfo.txt", L"S:\\Quorvin.ActivationFile.lock"},
      {L"\\\\srv\\share\\ActiveInfo.txt", L"\\\\srv\\share\\Quorvin.ActivationFile.lock"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ActivationFileLockPath(c.target), c.lock) << Narrow(c.target);
  }
}

// The name is one name Windows takes as typed, and not a writer's temporary file's, which
// a writer under the lock removes when its writer is gone.
TEST(ActivationFileLockPath, ItsNameIsOneNameNoOtherStepTakes) {
  const std::wstring name = kActivationFileLockName;
  EXPECT_EQ(name.find_first_of(L"\\/:*?\"<>|"), std::wstring::npos);
  EXPECT_FALSE(IsReservedDeviceName(name));
  EXPECT_FALSE(EndsInBlankOrDot(name));
  unsigned long writer = 0;
  EXPECT_FALSE(ParseTemporaryName(name, &writer));
  EXPECT_NE(name, L"ActiveInfo.txt");
}

}  // namespace
