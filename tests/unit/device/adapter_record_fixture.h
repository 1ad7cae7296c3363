// Adapter records for the tests of the choice and of its report.
#pragma once

#include <cstdint>
#include <cstring>

#include "device/adapters.h"

inline AdapterRecord Adapter(const char* description, std::uint32_t type, unsigned char last,
                             std::uint32_t length = 6) {
  AdapterRecord record = {};
  std::strncpy(record.description, description, sizeof record.description);
  record.type = type;
  record.addressLength = length;
  // A locally administered address whose last byte tells the adapters apart; 0 gives the
  // all-zero address.
  const unsigned char address[kAdapterAddressSize] = {
      static_cast<unsigned char>(last ? 0x02 : 0), 0, 0, 0, 0, last, 0xEE, 0xEE};
  std::memcpy(record.address, address, sizeof address);
  return record;
}
