// Everything one generation asks of the platform, in one interface: the device facts, the
// sealing, the file system's code page, directories and the activation file. The Win32
// form is activation/win32/win32_platform.h; tests hand in their own.
#pragma once

#include <cstddef>
#include <string>

class CGenerationPlatform {
 public:
  virtual ~CGenerationPlatform() = default;

  // Device facts. Each writes a zero-terminated text into a buffer of the size named in
  // device/ (addresses kMacAddressTextSize, then kOsVersionTextSize, kCpuModelTextSize,
  // kMemoryTextSize, kDiskTextSize), zero on entry, and never past it.
  virtual void ReadFirstMacAddress(char* text) = 0;
  virtual void ReadDeviceMacAddress(char* text) = 0;
  virtual void ReadOsVersionText(char* text) = 0;
  virtual void ReadCpuModelText(char* text) = 0;
  virtual void ReadMemoryText(char* text) = 0;
  virtual void ReadDiskText(char* text) = 0;

  // Seals documentText into sealedText (kSealedTextSize bytes, zero on entry); leaves the
  // empty text when nothing was sealed.
  virtual void Seal(const char* documentText, char* sealedText) = 0;

  // A path between UTF-16 and the narrow code page in which the file system reads narrow
  // names, both ways, no flags: a character that code page lacks becomes its default
  // character. Empty when the conversion yields nothing.
  virtual std::string PathToNarrow(const std::wstring& wide) = 0;
  virtual std::wstring PathToWide(const char* narrow) = 0;

  // Directories, by UTF-16 path.
  virtual bool IsExistingDirectory(const std::wstring& path) = 0;
  virtual bool MakeDirectory(const std::wstring& path) = 0;  // default security

  // Serialises activation file writers, in this process and in others; not recursive.
  virtual void LockActivationFile() = 0;
  virtual void UnlockActivationFile() = 0;

  // Files, by narrow path. At most one file is open at a time: Write, Flush and Close act
  // on the one that OpenNewFile opened.
  // False when the path names something that may not be replaced: a directory, a
  // read-only or locked file, an invalid name. True when it is free or a plain file.
  virtual bool CanReplaceFile(const std::string& path) = 0;
  // A name beside path that no other process or call uses.
  virtual std::string TemporaryNameBeside(const std::string& path) = 0;
  virtual bool OpenNewFile(const std::string& path) = 0;  // create or truncate, binary
  virtual bool Write(const char* data, std::size_t size) = 0;
  virtual bool Flush() = 0;  // down to the storage device
  virtual bool Close() = 0;
  // Puts from in the place of to, replacing a file there, and waits until it is on disk.
  virtual bool MoveReplacing(const std::string& from, const std::string& to) = 0;
  virtual void RemoveFile(const std::string& path) = 0;
};
