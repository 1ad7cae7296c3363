// The floor of QuorvinCli.exe's cost: the platform calls one generation makes and nothing
// else, for bench/cli_floor.sh to time side by side with the real program under wine.
// Two readings of the adapter list by the two-call protocol, the version, the memory
// status, CPUID, the sixteen drive opens and queries, a temporary file of BYTES bytes (the
// size of the file QuorvinCli.exe writes on the same machine) written, flushed and moved
// into place, and the outcome line on stdout.
// Usage: cli_floor.exe TARGET_PATH BYTES
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <winioctl.h>
// clang-format on
#include <cpuid.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

constexpr std::size_t kLargestSealedText = 9996;  // 58 blocks in Base64

void ReadAdapterList() {
  ULONG length = sizeof(IP_ADAPTER_INFO);
  auto* list = static_cast<IP_ADAPTER_INFO*>(std::malloc(length));
  if (GetAdaptersInfo(list, &length) != ERROR_SUCCESS) {
    std::free(list);
    list = static_cast<IP_ADAPTER_INFO*>(std::malloc(length));
  }
  GetAdaptersInfo(list, &length);
  std::free(list);
}

void QueryDrives() {
  static unsigned char output[1024];
  for (int drive = 0; drive < 16; ++drive) {
    wchar_t path[32];
    std::swprintf(path, 32, L"\\\\.\\PhysicalDrive%d", drive);
    const HANDLE handle = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) continue;
    STORAGE_PROPERTY_QUERY query = {};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    DWORD returned = 0;
    DeviceIoControl(handle, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, output,
                    sizeof output, &returned, nullptr);
    CloseHandle(handle);
  }
}

bool WriteBeside(const char* target, std::size_t size) {
  char temporary[MAX_PATH + 32];
  std::snprintf(temporary, sizeof temporary, "%s.~%lu-1.tmp", target, GetCurrentProcessId());
  std::FILE* file = std::fopen(temporary, "wb");
  if (file == nullptr) return false;
  static char text[kLargestSealedText];
  std::memset(text, 'A', sizeof text);
  bool written = std::fwrite(text, 1, size, file) == size;
  written = std::fflush(file) == 0 && written;
  written = FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) && written;
  written = std::fclose(file) == 0 && written;
  return written &&
         MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  const std::size_t size = std::strtoul(argv[2], nullptr, 10);
  if (size > kLargestSealedText) return 64;
  ReadAdapterList();
  ReadAdapterList();
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExW(&version);
  unsigned registers[4];
  for (unsigned leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) {
    __cpuid_count(leaf, 0, registers[0], registers[1], registers[2], registers[3]);
  }
  MEMORYSTATUSEX memory = {};
  memory.dwLength = sizeof memory;
  GlobalMemoryStatusEx(&memory);
  QueryDrives();
  const bool written = WriteBeside(argv[1], size);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  DWORD done = 0;
  GetConsoleMode(output, &mode);
  WriteFile(output, "written\r\n", 9, &done, nullptr);
  return written ? 0 : 7;
}
