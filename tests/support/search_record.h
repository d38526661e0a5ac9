#pragma once
// A search record as an instrument answers the search broadcast: its MAC,
// then the 47-byte read reply of the identity block (zeros here).
#include "link/bytes.h"
#include "link/crc.h"

namespace korvato::test {

inline Bytes SearchRecord(uint8_t macLast) {
  Bytes record{0x02, 0x00, 0x00, 0x00, 0x00, macLast};
  Bytes reply{0x01, 0x03, 42};
  reply.resize(3 + 42, 0x00);
  AppendCrc(reply);
  record.insert(record.end(), reply.begin(), reply.end());
  return record;
}

}  // namespace korvato::test
