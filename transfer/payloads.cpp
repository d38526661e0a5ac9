#include "payloads.h"

namespace korvato {

std::string ReadbackSizeRefusal(uint64_t total) {
  if (total == 0 || total > kMaxReadback) return "读取大小须在1KB到16384KB之间";
  return {};
}

}  // namespace korvato
