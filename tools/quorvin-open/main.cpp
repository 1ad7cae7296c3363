// quorvin-open: prints the document sealed in an activation information file, for the
// holder of the sealing key's private half (tests and the activation service).
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/quorvin-open/opener.h"

namespace {

const char kHelp[] =
    "usage: quorvin-open --key PRIVATE.pem [--device-info] FILE\n"
    "\n"
    "Opens the activation information FILE (Base64 of raw RSA-1024 blocks) with the PEM\n"
    "private key and prints the sealed JSON document exactly as sealed, or with\n"
    "--device-info the text of its \"deviceInfo\" member. Nothing else is printed on success.\n"
    "\n"
    "exit codes: 0 opened, 1 usage, 2 file unreadable, 3 empty file, 4 not Base64,\n"
    "            5 not whole 128-byte blocks, 6 key unreadable, 7 key not RSA-1024,\n"
    "            8 wrong key (not a JSON object), 9 no \"deviceInfo\" string,\n"
    "            10 output not written\n";

int Fail(OpenStatus status) {
  std::fprintf(stderr, "quorvin-open: %s\n", DescribeOpenStatus(status));
  return static_cast<int>(status);
}

}  // namespace

int main(int argc, char** argv) {
  const char* keyPath = nullptr;
  const char* filePath = nullptr;
  bool deviceInfo = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--key") == 0 && i + 1 < argc) {
      keyPath = argv[++i];
    } else if (std::strcmp(argv[i], "--device-info") == 0) {
      deviceInfo = true;
    } else if (argv[i][0] != '-' && filePath == nullptr) {
      filePath = argv[i];
    } else {
      return Fail(OpenStatus::kUsage);
    }
  }
  if (keyPath == nullptr || filePath == nullptr) return Fail(OpenStatus::kUsage);

  OpenedDocument opened;
  const OpenStatus status = OpenSealedFile(filePath, keyPath, &opened);
  if (status != OpenStatus::kOpened) return Fail(status);
  if (deviceInfo && !opened.hasDeviceInfo) return Fail(OpenStatus::kNoDeviceInfo);

#ifdef _WIN32
  // The bytes as sealed: no line-ending translation.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  const std::string& text = deviceInfo ? opened.deviceInfo : opened.document;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    return Fail(OpenStatus::kOutputFailed);
  }
  return 0;
}
