#include "activation/activation_file.h"

#include <cstring>
#include <string>

int WriteActivationFile(const char* sealedText, const char* narrowPath, CFileSystem& files) {
  const std::string target(narrowPath);
  // Refused before anything is written, as opening the target itself would be.
  if (!files.CanReplaceFile(target)) return 0;

  const std::string temporary = files.TemporaryNameBeside(target);
  if (!files.OpenNewFile(temporary)) return 0;
  bool written = files.Write(sealedText, std::strlen(sealedText));
  written = files.Flush() && written;
  written = files.Close() && written;  // closed on every path
  if (written && files.MoveReplacing(temporary, target)) return 1;
  files.RemoveFile(temporary);
  return 0;
}
