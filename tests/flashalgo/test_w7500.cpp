// Behaviour of the W7500 image (39) against a stub of the ROM IAP routine at
// 0x1FFF1000 that performs the command on the model's flash and returns.
#include <gtest/gtest.h>

#include "rig.h"

namespace {

constexpr uint32_t SIZE = 0x20000, IAP = 0x1FFF1000;

struct W7500Rig : Rig {
  FlashArray flash{0, SIZE};
  bool fail = false;  // the routine silently does nothing
  std::vector<uint32_t> cmds;
  uint64_t unmasked = 0;  // calls made with interrupts enabled

  explicit W7500Rig(uint32_t base) : Rig("39", base) {
    emu.map(0, SIZE, &flash);        // writes by the image itself are faults
    emu.map_rom(IAP, {0x70, 0x47});  // bx lr
    emu.on_exec(IAP, [this] { iap(); });
  }
  void hang() { emu.write_mem(IAP, {0xFE, 0xE7}); }  // b .
  void iap() {
    uint32_t cmd = emu.reg(UC_ARM_REG_R0), adr = emu.reg(UC_ARM_REG_R1), src = emu.reg(UC_ARM_REG_R2),
             len = emu.reg(UC_ARM_REG_R3);
    cmds.push_back(cmd);
    if (!(emu.reg(UC_ARM_REG_PRIMASK) & 1)) unmasked++;
    if (fail) return;
    if (cmd == 0x14) {
      flash.fill(0xFF);
    } else if (cmd == 0x22 && adr + len <= SIZE) {
      auto data = emu.read_mem(src, len);
      for (uint32_t i = 0; i < len; i++) flash.mem[adr + i] &= data[i];
    }
  }
  std::string outcome() { return trace + digest(flash.mem); }
};

TEST(W7500, ProgramsPagesThroughTheRomWithInterruptsMasked) {
  at_both_bases([](uint32_t base) {
    W7500Rig r(base);
    r.emu.set_reg(UC_ARM_REG_PRIMASK, 0);
    EXPECT_EQ(r.call("Init", 0, 0, 2), 0u);
    auto data = pattern(0x100, 17);
    EXPECT_EQ(r.call("ProgramPage", SIZE - 0x100, 0x100, r.put(data)), 0u);
    std::printf("figure flashalgo_39_insn_per_halfword = %.1f insn (ROM routine not counted)\n", r.last_insns / 128.0);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), r.flash.mem.end() - 0x100));
    // A short last block is padded to the page in the caller's buffer.
    uint32_t buf = r.put(data);
    EXPECT_EQ(r.call("ProgramPage", 0x1000, 0x31, buf), 0u);
    std::vector<uint8_t> want(data.begin(), data.begin() + 0x31);
    want.resize(0x100, 0xFF);
    EXPECT_EQ(r.emu.read_mem(buf, 0x100), want);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), r.flash.mem.begin() + 0x1000));
    EXPECT_EQ(r.cmds, (std::vector<uint32_t>{0x22, 0x22}));
    EXPECT_EQ(r.unmasked, 0u);
    EXPECT_EQ(r.emu.reg(UC_ARM_REG_PRIMASK) & 1, 0u) << "interrupt mask restored";
    EXPECT_EQ(r.call("UnInit", 2), 0u);
    EXPECT_EQ(r.flash.bad_access, 0u);
    return r.outcome();
  });
}

TEST(W7500, EraseSectorAndEraseChipEraseTheCodeArea) {
  at_both_bases([](uint32_t base) {
    W7500Rig r(base);
    EXPECT_EQ(r.call("Init", 0, 0, 1), 0u);
    for (const char* fn : {"EraseSector", "EraseChip"}) {
      r.flash.fill(0);
      EXPECT_EQ(r.call(fn, 0x1234), 0u);
      EXPECT_TRUE(r.flash.all(0, SIZE, 0xFF)) << fn;
    }
    EXPECT_EQ(r.cmds, (std::vector<uint32_t>{0x14, 0x14}));
    EXPECT_EQ(r.unmasked, 0u);
    return r.outcome();
  });
}

TEST(W7500, FailedProgrammingGivesOne) {
  at_both_bases([](uint32_t base) {
    W7500Rig r(base);
    r.fail = true;
    EXPECT_EQ(r.call("Init", 0, 0, 2), 0u);
    EXPECT_EQ(r.call("ProgramPage", 0, 0x100, r.put(pattern(0x100, 18))), 1u);
    EXPECT_EQ(r.call("ProgramPage", 0x80, 0x100, r.emu.buffer()), 1u);  // not a page boundary
    EXPECT_EQ(r.call("ProgramPage", SIZE, 0x100, r.emu.buffer()), 1u);  // beyond the flash
    return r.outcome();
  });
}

TEST(W7500, RoutineThatNeverReturnsKeepsWaiting) {
  W7500Rig r(kBases[1]);
  EXPECT_EQ(r.call("Init", 0, 0, 1), 0u);
  r.hang();
  r.call_hangs("EraseChip");
}

}  // namespace
