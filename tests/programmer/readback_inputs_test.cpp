// "读数据到文件": what the three boxes may hold.
#include "programmer/readback_inputs.h"

#include <gtest/gtest.h>

namespace korvato {
namespace {

// The size counts in units of 1024 bytes, so "4" gives 4096, and 1 to 16384 (16 MB) is allowed.
// The base is address plus offset: 134217728 + 0x400 is 0x08000400.
TEST(ReadbackInputs, HexWith0xDecimalOtherwiseAndNothingTakenAsZero) {
  // The range must end within 32-bit addresses. 0xFFFFFC00 with 1024 bytes ends exactly at 4 GB
  // and is accepted; an offset of 0x3FF pushes it over. The size 18446744073709551615 is the
  // largest 64-bit number, so it must be refused before it is multiplied.
  const struct {
    const char *address, *offset, *size;
    ReadbackRefusal refusal;
    ReadbackField field;
    uint32_t base, total;
  } cases[] = {
      {"0x08000000", "0", "4", ReadbackRefusal::None, ReadbackField::None, 0x08000000, 4096},
      {" 134217728 ", "0x400", "1", ReadbackRefusal::None, ReadbackField::None, 0x08000400, 1024},
      {"0x08000000", "0", "16384", ReadbackRefusal::None, ReadbackField::None, 0x08000000, 16u << 20},
      {"0x0800000G", "0", "4", ReadbackRefusal::NotANumber, ReadbackField::Address, 0, 0},
      {"0x08000000", "", "4", ReadbackRefusal::NotANumber, ReadbackField::Offset, 0, 0},
      {"0x08000000", "0", "4K", ReadbackRefusal::NotANumber, ReadbackField::Size, 0, 0},
      {"0x08000000", "0", "-1", ReadbackRefusal::NotANumber, ReadbackField::Size, 0, 0},
      {"0x08000000", "0", "0", ReadbackRefusal::SizeRange, ReadbackField::None, 0, 0},
      {"0x08000000", "0", "16385", ReadbackRefusal::SizeRange, ReadbackField::None, 0, 0},
      {"0x08000000", "0", "18446744073709551615", ReadbackRefusal::SizeRange, ReadbackField::None, 0, 0},
      {"0xFFFFFC00", "0x400", "1", ReadbackRefusal::PastTheEnd, ReadbackField::None, 0, 0},
      {"0x1FFFFFFFF", "0", "1", ReadbackRefusal::PastTheEnd, ReadbackField::None, 0, 0},
      {"0xFFFFFC00", "0x3FF", "1", ReadbackRefusal::PastTheEnd, ReadbackField::None, 0, 0},
      {"0xFFFFFC00", "0", "1", ReadbackRefusal::None, ReadbackField::None, 0xFFFFFC00, 1024},
      {"0xFFFFF000", "0", "8", ReadbackRefusal::PastTheEnd, ReadbackField::None, 0, 0},
  };
  for (const auto& c : cases) {
    const ReadbackRequest r = ParseReadbackRequest(c.address, c.offset, c.size);
    SCOPED_TRACE(std::string(c.address) + " + " + c.offset + ", " + c.size);
    // A refusal leaves base and total at 0. The field is set only when a box holds no number, and
    // text then returns that box's content for the message.
    EXPECT_EQ(r.refusal, c.refusal);
    EXPECT_EQ(r.field, c.field);
    EXPECT_EQ(r.base, c.base);
    EXPECT_EQ(r.total, c.total);
    if (c.refusal == ReadbackRefusal::NotANumber)
      EXPECT_EQ(r.text, c.field == ReadbackField::Address  ? c.address
                        : c.field == ReadbackField::Offset ? c.offset
                                                           : c.size);
  }
}

}  // namespace
}  // namespace korvato
