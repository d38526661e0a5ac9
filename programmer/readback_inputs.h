#pragma once
// "读数据到文件": the start address, offset and size (in KB) typed into the
// programmer window. Hexadecimal with 0x, decimal otherwise; a text that is
// no number is refused, never taken as 0.
#include <cstdint>
#include <string>

namespace korvato {

enum class ReadbackField { None, Address, Offset, Size };
enum class ReadbackRefusal {
  None,
  NotANumber,  // `field` names the box, `text` what it held
  SizeRange,   // 0 KB, or more than the transfer buffer holds
  PastTheEnd,  // address + offset beyond 0xFFFFFFFF
};

struct ReadbackRequest {
  ReadbackRefusal refusal = ReadbackRefusal::None;
  ReadbackField field = ReadbackField::None;
  std::string text;
  uint32_t base = 0;   // address + offset
  uint32_t total = 0;  // bytes
};

ReadbackRequest ParseReadbackRequest(const std::string& address, const std::string& offset, const std::string& sizeKB);

}  // namespace korvato
