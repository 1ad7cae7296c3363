// Drive serials through the storage query; cleaning and line assembly are portable.
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <cwchar>

#include "device/disk_text.h"
#include "device/serial_text.h"
#include "device/win32/device_readers.h"

namespace {

static_assert(sizeof(STORAGE_PROPERTY_QUERY) == 12, "");
static_assert(IOCTL_STORAGE_QUERY_PROPERTY == 0x002D1400, "");

// Reused for every drive and every call, as the disk reader's own work area.
alignas(STORAGE_DEVICE_DESCRIPTOR) unsigned char g_queryOutput[kQueryOutputSize];

// Writes drive (0 to 15, as the disk text asks for them) in decimal digits and a zero.
void FormatDriveNumber(unsigned drive, wchar_t* out) {
  wchar_t digits[12];
  int count = 0;
  unsigned value = drive;
  do {
    digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  *out = L'\0';
}

}  // namespace

unsigned ReadDriveSerial(char* serial, unsigned size, int drive) {
  // "\\.\PhysicalDrive<n>", as wsprintfW's "%d" writes it, formed here so that the
  // console front-end needs no USER32.
  wchar_t path[32] = L"\\\\.\\PhysicalDrive";
  FormatDriveNumber(static_cast<unsigned>(drive), path + std::wcslen(path));
  const HANDLE handle =
      CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 0;

  std::memset(g_queryOutput, 0, sizeof g_queryOutput);
  STORAGE_PROPERTY_QUERY query = {};
  query.PropertyId = StorageDeviceProperty;
  query.QueryType = PropertyStandardQuery;
  DWORD returned = 0;  // required without an overlapped structure, otherwise unused
  unsigned length = 0;
  if (DeviceIoControl(handle, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, g_queryOutput,
                      sizeof g_queryOutput, &returned, nullptr)) {
    const auto* descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(g_queryOutput);
    length = ExtractDriveSerial(g_queryOutput, descriptor->SerialNumberOffset, serial, size);
  }
  CloseHandle(handle);
  return length;
}

void GetDiskText(char* text) { AssembleDiskText(ReadDriveSerial, text); }
