// Behaviour of the twenty SPIM bank-3 images against the controller model,
// every image at two load bases.
#include <gtest/gtest.h>

#include "rig.h"

namespace {

constexpr uint32_t BANK3 = 0x08400000, FC3 = 0x40022080, SELECT = 0x40022088, ERASE_MODE = 0x400220CC;
constexpr uint32_t RCC_CFG = 0x40021004, APB2EN = 0x40021018, DBG = 0xE0042004;
constexpr uint32_t GPIOA_CRH = 0x40010804, GPIOB_CRL = 0x40010C00, GPIOB_CRH = 0x40010C04, AFIO = 0x40010030;
constexpr uint32_t SECTOR = 0x1000;

struct SpimRig : Rig {
  FlashArray flash;
  KeyChip chip;
  int type, remap;

  SpimRig(const ImageRow& row, uint32_t base)
      : Rig(row.nn, base), flash(img.record.adr, img.record.size), chip(FC3, flash, SECTOR) {
    type = row.model.find("type2") != std::string::npos ? 2 : 1;
    remap = row.model.find("remap1") != std::string::npos ? 1 : 0;
    // Reset values: every pin a floating input.
    for (uint32_t r : {GPIOA_CRH, GPIOB_CRL, GPIOB_CRH}) chip.regs[r] = 0x44444444;
    chip.regs[AFIO] = 0x00100000;
    chip.regs[RCC_CFG] = 0x000000A4;
    chip.attach(emu);
  }
  uint32_t size() const { return img.record.size; }
  std::string outcome() { return trace + digest(flash.mem); }
};

// Pin mode 0xA in the 4-bit field of each pin, other fields kept.
uint32_t with_af(uint32_t reg, std::initializer_list<int> pins) {
  for (int p : pins) reg = (reg & ~(0xFu << (4 * (p % 8)))) | (0xAu << (4 * (p % 8)));
  return reg;
}

class Spim : public testing::TestWithParam<ImageRow> {
 protected:
  std::unique_ptr<SpimRig> rig(uint32_t base) { return std::make_unique<SpimRig>(GetParam(), base); }
};

TEST_P(Spim, InitSetsClocksPinsAndUnlocksBank3) {
  at_both_bases([&](uint32_t base) {
    auto r = rig(base);
    r->chip.hardware_watchdog(true);
    EXPECT_EQ(r->call("Init", BANK3, 0, 2), 0u);
    EXPECT_EQ(r->chip.writes_to(RCC_CFG), (std::vector<uint32_t>{0x04, 0x84, 0x04}));
    EXPECT_EQ(r->chip.reg(DBG), 1u << 8);
    EXPECT_EQ(r->chip.reg(APB2EN), 0x0Du);
    if (r->remap == 1) {
      EXPECT_EQ(r->chip.reg(GPIOA_CRH), with_af(0x44444444, {8}));
      EXPECT_EQ(r->chip.reg(GPIOB_CRL), 0x44444444u);
      EXPECT_EQ(r->chip.reg(GPIOB_CRH), with_af(0x44444444, {9, 10, 11, 14, 15}));
      EXPECT_EQ(r->chip.reg(AFIO), 0x00100009u);
    } else {
      EXPECT_EQ(r->chip.reg(GPIOA_CRH), with_af(0x44444444, {8, 11, 12}));
      EXPECT_EQ(r->chip.reg(GPIOB_CRL), with_af(0x44444444, {1, 6, 7}));
      EXPECT_EQ(r->chip.reg(GPIOB_CRH), 0x44444444u);
      EXPECT_EQ(r->chip.reg(AFIO), 0x00100008u);
    }
    EXPECT_EQ(r->chip.reg(SELECT), uint32_t(r->type));
    EXPECT_FALSE(r->chip.locked());
    EXPECT_EQ(r->chip.wdg.pr, 6u);
    EXPECT_EQ(r->chip.wdg.rlr, 0xFFFu);
    EXPECT_EQ(r->call("UnInit", 2), 0u);
    EXPECT_EQ(r->chip.reg(DBG), 0u);
    EXPECT_TRUE(r->chip.locked());
    return r->outcome();
  });
}

TEST_P(Spim, SoftwareWatchdogIsLeftAlone) {
  auto r = rig(kBases[0]);
  EXPECT_EQ(r->call("Init", BANK3, 0, 1), 0u);
  for (auto& w : r->chip.log) EXPECT_NE(w.first & 0xFFFFF000u, 0x40003000u) << "watchdog register written";
}

TEST_P(Spim, ProgramsPagesAndReadsBack) {
  at_both_bases([&](uint32_t base) {
    auto r = rig(base);
    r->chip.hardware_watchdog(true);
    EXPECT_EQ(r->call("Init", BANK3, 0, 2), 0u);
    auto data = pattern(0x400, 9);
    uint32_t last = BANK3 + r->size() - 0x400;
    EXPECT_EQ(r->call("ProgramPage", last, 0x400, r->put(data)), 0u);
    if (GetParam().nn == "09")
      std::printf("figure flashalgo_spim_insn_per_halfword = %.1f insn\n", r->last_insns / 512.0);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), r->flash.mem.end() - 0x400));
    // Odd size: one more byte from the buffer.
    EXPECT_EQ(r->call("ProgramPage", BANK3 + 0x800, 7, r->put(data)), 0u);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 8, r->flash.mem.begin() + 0x800));
    EXPECT_EQ(r->flash.at(BANK3 + 0x808), 0xFF);
    EXPECT_EQ(r->chip.programmed, 512u + 4u);
    EXPECT_EQ(r->chip.wdg.unfed_turns, 0u);
    EXPECT_FALSE(r->chip.wdg.expired);
    EXPECT_EQ(r->chip.stray_writes, 0u);
    return r->outcome();
  });
}

TEST_P(Spim, EraseSectorClearsTheSectorHoldingTheAddress) {
  at_both_bases([&](uint32_t base) {
    auto r = rig(base);
    r->flash.fill(0);
    EXPECT_EQ(r->call("Init", BANK3, 0, 1), 0u);
    EXPECT_EQ(r->call("EraseSector", BANK3 + 0x3456), 0u);
    EXPECT_TRUE(r->flash.all(BANK3 + 0x3000, SECTOR, 0xFF));
    EXPECT_TRUE(r->flash.all(BANK3, 0x3000, 0x00));
    EXPECT_TRUE(r->flash.all(BANK3 + 0x4000, r->size() - 0x4000, 0x00));
    EXPECT_EQ(r->chip.wdg.unfed_turns, 0u);
    return r->outcome();
  });
}

TEST_P(Spim, EraseChipByBankOrSectorBySector) {
  at_both_bases([&](uint32_t base) {
    auto r = rig(base);
    r->chip.hardware_watchdog(true);
    r->flash.fill(0);
    EXPECT_EQ(r->call("Init", BANK3, 0, 1), 0u);
    EXPECT_EQ(r->call("EraseChip"), 0u);
    EXPECT_EQ(r->chip.mass_erases, 1u);
    EXPECT_TRUE(r->chip.page_erases.empty());
    EXPECT_TRUE(r->flash.all(BANK3, r->size(), 0xFF));

    r->flash.fill(0);
    r->chip.regs[ERASE_MODE] = 0x08;
    EXPECT_EQ(r->call("EraseChip"), 0u);
    std::vector<uint32_t> want;
    for (uint32_t a = BANK3; a < BANK3 + r->size(); a += SECTOR) want.push_back(a);
    EXPECT_EQ(r->chip.page_erases, want);  // 256 sectors to 0x084FF000 for 1 MB
    EXPECT_EQ(r->chip.mass_erases, 1u);
    EXPECT_TRUE(r->flash.all(BANK3, r->size(), 0xFF));
    EXPECT_EQ(r->chip.wdg.unfed_turns, 0u);
    EXPECT_FALSE(r->chip.wdg.expired);
    return r->outcome();
  });
}

TEST_P(Spim, ErrorBitsGiveOneAndAreCleared) {
  at_both_bases([&](uint32_t base) {
    auto r = rig(base);
    r->chip.protected_pages = {BANK3 + 3 * SECTOR};
    r->chip.regs[ERASE_MODE] = 0x08;
    EXPECT_EQ(r->call("Init", BANK3, 0, 1), 0u);
    EXPECT_EQ(r->call("EraseSector", BANK3 + 3 * SECTOR + 4), 1u);
    EXPECT_EQ(r->chip.sr() & 0x14, 0u);
    EXPECT_EQ(r->call("ProgramPage", BANK3 + 3 * SECTOR, 0x400, r->put(pattern(0x400, 10))), 1u);
    EXPECT_EQ(r->chip.sr() & 0x14, 0u);
    EXPECT_EQ(r->chip.programmed, 0u);
    r->chip.page_erases.clear();
    EXPECT_EQ(r->call("EraseChip"), 1u);  // stops at the first refused sector
    EXPECT_EQ(r->chip.page_erases.size(), 4u);
    EXPECT_EQ(r->chip.sr() & 0x14, 0u);
    r->chip.regs[ERASE_MODE] = 0;
    EXPECT_EQ(r->call("EraseChip"), 1u);  // a refused bank erase is reported too
    EXPECT_EQ(r->chip.sr() & 0x14, 0u);
    return r->outcome();
  });
}

TEST_P(Spim, BusyThatNeverClearsKeepsWaiting) {
  auto r = rig(kBases[1]);
  EXPECT_EQ(r->call("Init", BANK3, 0, 2), 0u);
  r->chip.busy.stuck = true;
  r->call_hangs("ProgramPage", BANK3, 2, r->put({1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Images, Spim, testing::ValuesIn(image_rows("spim")), row_name);

}  // namespace
