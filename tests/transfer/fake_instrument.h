#pragma once
// An in-process instrument for the unit tests: it answers the frames the
// worker sends as the instrument does (block writes into a file table, memory
// reads from a target image, the boot loader of the upgrade) and can drop or
// bend replies.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "link/bytes.h"

namespace korvato::test {

struct FakeInstrument {
  // Instrument path (code page 936 bytes) → content; folders as empty entries.
  std::map<std::string, Bytes> files;
  std::set<std::string> folders;
  Bytes luaImage;
  uint16_t luaKind = 0xFFFF;

  uint32_t targetBase = 0x08000000;
  Bytes target;

  // Boot loader.
  std::vector<uint16_t> fileInfo;
  std::vector<uint16_t> erased;
  std::vector<std::pair<uint16_t, uint16_t>> records;  // (number, length)
  Bytes firmware;
  bool committed = false;
  bool resetDone = false;

  std::set<uint64_t> dropNth;  // request numbers, from 1, whose reply is lost
  bool dead = false;           // answers nothing
  uint8_t forcedResult = 0;    // 0x64 result other than the natural one, when non-zero
  // Changes a reply before it goes out (status, address …); may drop it by emptying.
  std::function<void(const Bytes& request, Bytes& reply)> bend;

  uint64_t requests = 0;

  std::optional<Bytes> Answer(const Bytes& request);

 private:
  Bytes BlockWrite(const Bytes& r);
  Bytes MemoryRead(const Bytes& r);
  // Assembly of the current file image.
  std::string pending_;
  Bytes content_;
  uint32_t size_ = 0;
};

}  // namespace korvato::test
