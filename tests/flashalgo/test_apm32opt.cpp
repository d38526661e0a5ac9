// Behaviour of the APM32F00x option-byte image (38) against a model of its
// option area: erased only as a whole, halfwords programmed once with the
// complement filled in by the hardware.
#include <gtest/gtest.h>

#include "rig.h"

namespace {

constexpr uint32_t FMC = 0x40011000, KEY = FMC + 4, OBKEY = FMC + 8, STS = FMC + 0xC, CTRL2 = FMC + 0x10;
// 24 bytes hold 12 options, each a value byte followed by its complement.
constexpr uint32_t AREA = 0x20400, AREA_SIZE = 0x18;
constexpr uint32_t BUSY = 1, PEF = 4, WPEF = 0x10;
constexpr uint32_t OBP = 0x10, OBE = 0x20, STA = 0x40, LOCK = 0x80, OBWEN = 0x200;

// Two locks guard the area: KEY clears LOCK, and only then can OBKEY set OBWEN. Programming needs
// OBP and OBWEN, an erase needs OBE, STA and OBWEN. `faults` counts accesses that break these
// rules, while `refuse` makes well-formed operations fail with WPEF.
struct ApmOptChip : PlainRegs {
  FlashArray area{AREA, AREA_SIZE};
  uint32_t sts = 0, ctrl = LOCK;
  bool refuse = false;
  Busy busy;
  unsigned erases = 0, programs = 0;
  int key_step = 0, obkey_step = 0;
  uint64_t faults = 0;

  ApmOptChip() {
    // An unprotected chip with a few options set.
    const uint8_t data[12] = {0xA5, 0xFB, 0x11, 0x22, 0xFF, 0xFF, 0xFF, 0xFF, 0x44, 0xFF, 0xFF, 0xF1};
    // Entry 0 becomes A5 5A. Entries of 0xFF stay erased as FF FF, except number 4, which is
    // programmed as FF 00, so the area holds both forms of an 0xFF option.
    for (unsigned i = 0; i < 12; i++)
      if (data[i] != 0xFF || i == 4) area.mem[2 * i] = data[i], area.mem[2 * i + 1] = uint8_t(~data[i]);
    area.on_write = [this](uint32_t a, unsigned size, uint32_t v) { program(a, size, v); };
  }
  void program(uint32_t a, unsigned size, uint32_t v) {
    if (size != 2 || !(ctrl & OBP) || !(ctrl & OBWEN)) {
      faults++;
      return;
    }
    busy.start(2);
    programs++;
    // The checks above leave only halfword stores, so off + 1 is the complement byte of the same
    // option.
    uint32_t off = a - AREA;
    // Only the low byte of `v` counts: 0x00A5 is stored as A5 5A. A pair is writable only while
    // both bytes are 0xFF, so even FF 00 needs an erase first.
    if (refuse)
      sts |= WPEF;
    else if (area.mem[off] != 0xFF || area.mem[off + 1] != 0xFF)
      sts |= PEF;
    else
      area.mem[off] = uint8_t(v), area.mem[off + 1] = uint8_t(~v);
  }
  uint32_t read(uint32_t a, unsigned) override {
    if (a == STS) {
      bool b = busy.poll();
      return sts | (b ? BUSY : 0);
    }
    if (a == CTRL2) return ctrl;
    return regs[a];
  }
  // Returns true only on the second correct word. `step` is a reference so that each key register
  // tracks its own progress; a wrong word resets it and counts as a fault.
  bool key(int& step, uint32_t v) {
    if (v != (step == 0 ? 0x45670123u : 0xCDEF89ABu)) {
      step = 0, faults++;
      return false;
    }
    step = (step + 1) % 2;
    return step == 0;
  }
  void write(uint32_t a, unsigned size, uint32_t v) override {
    if (a == KEY) {
      // Sending keys to a controller that is already unlocked is a fault too, so redundant unlocks
      // show up.
      if (!(ctrl & LOCK))
        faults++;
      else if (key(key_step, v))
        ctrl &= ~LOCK;
    } else if (a == OBKEY) {
      if ((ctrl & LOCK) || (ctrl & OBWEN))
        faults++;
      else if (key(obkey_step, v))
        ctrl |= OBWEN;
    } else if (a == STS) {
      sts &= ~(v & (PEF | WPEF | 0x20));
    } else if (a == CTRL2) {
      if (ctrl & LOCK) {
        faults++;
        return;
      }
      // OBWEN can only be kept (or dropped by writing 0), LOCK only set.
      ctrl = (v & ~(STA | OBWEN)) | (ctrl & v & OBWEN) | (v & LOCK);
      // Locking also drops the option write enable, so both keys are needed again.
      if (v & LOCK) ctrl &= ~OBWEN;
      // Tests `ctrl` after the update above, so the starting write has to carry OBWEN itself:
      // 0x260 erases, while 0x60 drops OBWEN and counts as a fault.
      if ((v & STA) && (v & OBE)) {
        busy.start(6);
        if (!(ctrl & OBWEN))
          faults++;
        else if (refuse)
          sts |= WPEF;
        else
          erases++, area.fill(0xFF);
      }
    } else {
      PlainRegs::write(a, size, v);
    }
  }
};

struct ApmOptRig : Rig {
  ApmOptChip chip;
  explicit ApmOptRig(uint32_t base) : Rig("38", base) {
    emu.map(FMC, 0x1000, &chip);
    emu.map(AREA, AREA_SIZE, &chip.area);
  }
  // Combines call results with the final area contents, so at_both_bases() catches a difference in
  // either.
  std::string outcome() { return trace + digest(chip.area.mem); }
};

// An erase always clears the whole area, so changing a few bytes means reading the rest, erasing,
// and programming everything back. Pairs that were FF FF must be skipped on the way: programming
// them would leave FF 00 and break the comparison with `want`.
TEST(Apm32f00xOptions, WriteMergesKeepsTheOtherBytesAndReprogramsTheArea) {
  at_both_bases([](uint32_t base) {
    ApmOptRig r(base);
    auto before = r.chip.area.mem;
    EXPECT_EQ(r.call("Init", AREA, 0, 2), 0u);
    EXPECT_EQ(r.chip.ctrl & (LOCK | OBWEN), OBWEN);
    EXPECT_EQ(r.call("EraseSector", AREA + 0x10), 0u);  // the 8-byte last sector: untouched
    EXPECT_EQ(r.call("EraseChip"), 0u);
    // Neither erase entry touches the area; the only erase comes with ProgramPage.
    EXPECT_EQ(r.chip.erases, 0u);
    EXPECT_EQ(r.call("BlankCheck", AREA, AREA_SIZE, 0xFF), 1u);
    // The last sector alone: AFR and CLKOPT.
    std::vector<uint8_t> last = {0x40, 0xBF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF3, 0x0C};
    EXPECT_EQ(r.call("ProgramPage", AREA + 0x10, 8, r.put(last)), 0u);
    auto want = before;
    std::copy(last.begin(), last.end(), want.begin() + 0x10);
    EXPECT_EQ(r.chip.area.mem, want);
    EXPECT_EQ(r.chip.erases, 1u);
    // One data byte in the middle of the first sector.
    EXPECT_EQ(r.call("ProgramPage", AREA + 6, 2, r.put({0x77, 0x88})), 0u);
    // Offset 6 is the value byte of the fourth option and 0x88 is the complement of 0x77, matching
    // what the model stores.
    want[6] = 0x77, want[7] = 0x88;
    EXPECT_EQ(r.chip.area.mem, want);
    EXPECT_EQ(r.call("UnInit", 2), 0u);
    EXPECT_EQ(r.chip.ctrl & (LOCK | OBWEN), LOCK);
    // Zero faults shows that unlocking, erasing and programming followed the model's rules
    // throughout.
    EXPECT_EQ(r.chip.faults, 0u);
    return r.outcome();
  });
}

TEST(Apm32f00xOptions, ReadProtectionIsWrittenAsGiven) {
  at_both_bases([](uint32_t base) {
    ApmOptRig r(base);
    EXPECT_EQ(r.call("Init", AREA, 0, 2), 0u);
    auto image = r.chip.area.mem;
    // 0x00 with complement 0xFF is a pair the model can store, so the whole area can be compared
    // byte for byte.
    image[0] = 0x00, image[1] = 0xFF;  // protected
    EXPECT_EQ(r.call("ProgramPage", AREA, AREA_SIZE, r.put(image)), 0u);
    EXPECT_EQ(r.chip.area.mem, image);
    EXPECT_EQ(r.chip.faults, 0u);
    return r.outcome();
  });
}

TEST(Apm32f00xOptions, ErrorBitsGiveOneAndAreCleared) {
  at_both_bases([](uint32_t base) {
    ApmOptRig r(base);
    // Set before Init, which is still expected to succeed: unlocking does not depend on `refuse`.
    r.chip.refuse = true;
    EXPECT_EQ(r.call("Init", AREA, 0, 2), 0u);
    EXPECT_EQ(r.call("ProgramPage", AREA, 2, r.put({0xA5, 0x5A})), 1u);
    // The model clears WPEF only when a one is written to it, so zero here means the image
    // acknowledged the error.
    EXPECT_EQ(r.chip.sts, 0u);
    EXPECT_EQ(r.call("ProgramPage", AREA + 0x14, 8, r.put(pattern(8, 16))), 1u);  // beyond the area
    return r.outcome();
  });
}

// Runs at one base only, as there is no finished result to compare.
TEST(Apm32f00xOptions, BusyThatNeverClearsKeepsWaiting) {
  ApmOptRig r(kBases[0]);
  EXPECT_EQ(r.call("Init", AREA, 0, 2), 0u);
  // Set after Init, so that the wait under test is the one in ProgramPage.
  r.chip.busy.stuck = true;
  // `stuck` only freezes a count above zero; without this start the flag would read clear until
  // the next operation.
  r.chip.busy.start(1);
  r.call_hangs("ProgramPage", AREA, 2, r.put({0xA5, 0x5A}));
}

}  // namespace
