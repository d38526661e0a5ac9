#include "programmer/readback_inputs.h"

#include "base/numbers.h"
#include "transfer/payloads.h"

namespace korvato {

ReadbackRequest ParseReadbackRequest(const std::string& address, const std::string& offset, const std::string& sizeKB) {
  ReadbackRequest r;
  const struct {
    ReadbackField field;
    const std::string& text;
  } boxes[] = {{ReadbackField::Address, address}, {ReadbackField::Offset, offset}, {ReadbackField::Size, sizeKB}};
  uint64_t values[3] = {};
  for (int i = 0; i < 3; ++i) {
    const auto v = ParseUnsigned(Trimmed(boxes[i].text));
    if (!v) {
      r.refusal = ReadbackRefusal::NotANumber;
      r.field = boxes[i].field;
      r.text = boxes[i].text;
      return r;
    }
    values[i] = *v;
  }
  // A size beyond the buffer is refused before it can overflow the product.
  if (values[2] > kMaxReadback / 1024 || !ReadbackSizeAllowed(values[2] * 1024)) {
    r.refusal = ReadbackRefusal::SizeRange;
    return r;
  }
  // The whole range must lie below 4 GB, not only its start: the job would
  // refuse it later with a reason that names the size.
  if (values[0] > 0xFFFFFFFFu || values[1] > 0xFFFFFFFFu || values[0] + values[1] > 0xFFFFFFFFu ||
      !ReadbackRangeAllowed(uint32_t(values[0] + values[1]), values[2] * 1024)) {
    r.refusal = ReadbackRefusal::PastTheEnd;
    return r;
  }
  r.base = uint32_t(values[0] + values[1]);
  r.total = uint32_t(values[2] * 1024);
  return r;
}

}  // namespace korvato
