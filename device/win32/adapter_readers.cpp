// The adapter list from the IP Helper; the choice itself is portable (device/adapters.h).
// Order matters: winsock2.h before windows.h, and both before the IP Helper header.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <cstdlib>
#include <cstring>

#include "device/adapters.h"
#include "device/win32/device_readers.h"

static_assert(sizeof(IP_ADAPTER_INFO) == 704, "one record is the first guess");
static_assert(sizeof(IP_ADAPTER_INFO::Description) == kAdapterDescriptionSize, "");
static_assert(sizeof(IP_ADAPTER_INFO::Address) == kAdapterAddressSize, "");

// The second call is made even when the first succeeded, and it alone counts.
bool ReadAdapterList(CAdapterChooser& chooser) {
  ULONG length = sizeof(IP_ADAPTER_INFO);
  auto* list = static_cast<IP_ADAPTER_INFO*>(std::malloc(length));
  if (!list) return false;
  if (GetAdaptersInfo(list, &length) != ERROR_SUCCESS) {
    std::free(list);
    list = static_cast<IP_ADAPTER_INFO*>(std::malloc(length));
    if (!list) return false;
  }
  if (GetAdaptersInfo(list, &length) != ERROR_SUCCESS) {
    std::free(list);
    return false;
  }
  for (const IP_ADAPTER_INFO* info = list; info; info = info->Next) {
    AdapterRecord record;
    std::memcpy(record.description, info->Description, sizeof record.description);
    record.addressLength = info->AddressLength;
    std::memcpy(record.address, info->Address, sizeof record.address);
    record.type = info->Type;
    chooser.Add(record);
  }
  std::free(list);
  return true;
}

void GetFirstMacAddress(char* text) {
  CAdapterChooser chooser;
  if (ReadAdapterList(chooser)) chooser.ChooseFirst(text);
}

void GetDeviceMacAddress(char* text) {
  CAdapterChooser chooser;
  if (ReadAdapterList(chooser)) chooser.ChooseDevice(text);
}
