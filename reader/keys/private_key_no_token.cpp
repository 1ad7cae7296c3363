// The Windows build reads PEM key files only: its wine tests check what the Windows
// programs wrote, and the centre's service that keeps its key on a token runs on Linux.
#include "reader/keys/private_key.h"

OpenStatus LoadTokenPrivateKey(const std::string&, const std::string&,
                               std::unique_ptr<CPrivateKey>*, std::string* cause) {
  *cause = "this build reads key files only, not tokens";
  return OpenStatus::kKeyUnreadable;
}
