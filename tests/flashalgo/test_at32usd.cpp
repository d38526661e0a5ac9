// Behaviour of the AT32F421 user-option-byte image (33) against a model of
// the user system data area: program-once halfwords whose high byte the
// hardware fills with the complement, the two key registers and the
// access-protection byte.
#include <gtest/gtest.h>

#include "rig.h"

namespace {

// Absolute addresses, because the handlers in UsdChip compare the full bus address; an address
// they do not name goes to the plain register store.
constexpr uint32_t FLASH = 0x40022000, UNLOCK = FLASH + 4, USD_UNLOCK = FLASH + 8, STS = FLASH + 0xC,
                   CTRL = FLASH + 0x10, USD_STATUS = FLASH + 0x1C;
constexpr uint32_t AREA = 0x1FFFF800, AREA_SIZE = 0x200;
constexpr uint32_t OBF = 1, PRGMERR = 4, EPPERR = 0x10;
constexpr uint32_t USDPRGM = 0x10, USDERS = 0x20, ERSTR = 0x40, OPLK = 0x80, USDULKS = 0x200;

// Stores into the area arrive through on_write and program(), register accesses through read() and
// write(). ctrl and sts join the two paths: a halfword is accepted only while the unlock and
// enable bits in ctrl are in force.
struct UsdChip : PlainRegs {
  FlashArray area{AREA, AREA_SIZE};
  uint32_t sts = 0, ctrl = OPLK;
  bool protected_now = false;  // FAP state loaded at reset
  bool high_level = false;     // refuses erase and program
  Busy busy;
  unsigned erases = 0, programs = 0;
  // Zero means the first key of a pair is due; the two key registers count separately.
  int key_step = 0, usd_step = 0;
  uint64_t faults = 0;  // wrong keys, writes without the enables, dropped unlocks

  UsdChip() {
    // The handler captures this, so the chip has to stay at the address where it was built.
    area.on_write = [this](uint32_t a, unsigned size, uint32_t v) { program(a, size, v); };
  }
  void program(uint32_t a, unsigned size, uint32_t v) {
    if (size != 2 || !(ctrl & USDPRGM) || !(ctrl & USDULKS) || (ctrl & OPLK)) {
      faults++;
      return;
    }
    // Busy time and the counter come before the refusal checks, so programs counts attempts,
    // including those that end in EPPERR or PRGMERR.
    busy.start(2);
    programs++;
    uint32_t off = a - AREA;
    if (high_level) {
      sts |= EPPERR;
    } else if (area.mem[off] != 0xFF || area.mem[off + 1] != 0xFF) {
      sts |= PRGMERR;
    } else {
      // The upper byte of v is ignored: 0xA5 leaves A5 5A in memory, which reads back as the
      // halfword 0x5AA5.
      area.mem[off] = uint8_t(v);
      area.mem[off + 1] = uint8_t(~v);
    }
  }
  uint32_t read(uint32_t a, unsigned) override {
    if (a == STS) {
      // busy is polled nowhere else, so an image learns of the end of an operation through STS
      // reads.
      bool b = busy.poll();
      return sts | (b ? OBF : 0);
    }
    if (a == CTRL) return ctrl;
    if (a == USD_STATUS) return protected_now ? 2 : 0;
    return regs[a];
  }
  // Two right keys take step from 0 to 1 and back to 0, so callers read "true with step 0" as a
  // finished pair. A wrong value also leaves step 0 but returns false, and the pair starts over.
  static bool key(int& step, uint32_t v) {
    if (v != (step == 0 ? 0x45670123u : 0xCDEF89ABu)) {
      step = 0;
      return false;
    }
    step = (step + 1) % 2;
    return true;
  }
  void write(uint32_t a, unsigned size, uint32_t v) override {
    if (a == UNLOCK) {
      if (!(ctrl & OPLK) || !key(key_step, v))
        faults++;
      else if (key_step == 0)
        ctrl &= ~OPLK;
      return;
    }
    if (a == USD_UNLOCK) {
      // The user-data keys count only after OPLK has been opened; sending them earlier, or again
      // once USDULKS is set, is a fault.
      if ((ctrl & OPLK) || (ctrl & USDULKS) || !key(usd_step, v))
        faults++;
      else if (usd_step == 0)
        ctrl |= USDULKS;
      return;
    }
    if (a == STS) {
      // Write one to clear. OBF is not kept in sts, so no write can hide a running operation.
      sts &= ~(v & (PRGMERR | EPPERR | 0x20));
      return;
    }
    if (a == CTRL) {
      if (ctrl & OPLK) {
        faults++;
        return;
      }
      if ((ctrl & USDULKS) && !(v & USDULKS)) faults++;  // writing it as 0 drops the unlock
      // A CTRL write can keep USDULKS but not set it, and locking drops it: with ctrl 0x200, v =
      // 0x210 gives 0x210, while v = 0x280 gives 0x80.
      uint32_t unl = (v & OPLK) ? 0 : (ctrl & v & USDULKS);
      ctrl = (v & ~(ERSTR | USDULKS)) | unl;
      if ((v & ERSTR) && (v & USDERS)) {
        busy.start(10);
        // This tests the updated ctrl, so a start write that leaves out USDULKS erases nothing.
        if (!(ctrl & USDULKS))
          faults++;
        else if (high_level)
          sts |= EPPERR;
        else
          erases++, area.fill(0xFF);
      }
      return;
    }
    PlainRegs::write(a, size, v);
  }
};

struct UsdRig : Rig {
  UsdChip chip;
  UsdRig(uint32_t base) : Rig("33", base) {
    emu.map(FLASH, 0x1000, &chip);
    emu.map(AREA, AREA_SIZE, &chip.area);
  }
  std::string outcome() { return trace + digest(chip.area.mem); }
};

// The area as it reads after programming `data` bytes into its halfwords.
std::vector<uint8_t> as_memory(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> m;
  // {0xA5, 0xFE} becomes A5 5A FE 01.
  for (uint8_t d : data) m.insert(m.end(), {d, uint8_t(~d)});
  return m;
}

TEST(At32f421Usd, EraseKeepsAnUnprotectedTargetUnprotected) {
  for (bool was_protected : {false, true}) {
    SCOPED_TRACE(was_protected ? "protected" : "unprotected");
    at_both_bases([&](uint32_t base) {
      UsdRig r(base);
      r.chip.protected_now = was_protected;
      // Zeros make the erase visible, since erased bytes read 0xFF.
      r.chip.area.mem.assign(AREA_SIZE, 0x00);
      EXPECT_EQ(r.call("Init", AREA, 0, 1), 0u);
      EXPECT_EQ(r.chip.ctrl & (OPLK | USDULKS), USDULKS);
      // Both functions clear the whole area, whatever address they get. That wipes FAP too, so on
      // an unprotected target the image has to program 0xA5 again afterwards.
      for (const char* fn : {"EraseChip", "EraseSector"}) {
        EXPECT_EQ(r.call(fn, AREA + 0x10), 0u);
        uint16_t fap = r.chip.area.mem[0] | r.chip.area.mem[1] << 8;
        EXPECT_EQ(fap, was_protected ? 0xFFFF : 0x5AA5);
        EXPECT_TRUE(r.chip.area.all(AREA + 2, AREA_SIZE - 2, 0xFF));
      }
      EXPECT_EQ(r.chip.erases, 2u);
      EXPECT_EQ(r.call("UnInit", 1), 0u);
      EXPECT_TRUE(r.chip.ctrl & OPLK);
      // Zero faults also shows that UnInit wrote USDULKS as 1 together with OPLK.
      EXPECT_EQ(r.chip.faults, 0u);
      return r.outcome();
    });
  }
}

TEST(At32f421Usd, ProgramsEachHalfwordOnce) {
  at_both_bases([](uint32_t base) {
    UsdRig r(base);
    EXPECT_EQ(r.call("Init", AREA, 0, 2), 0u);
    EXPECT_EQ(r.call("EraseChip"), 0u);  // leaves FAP at 0xA5
    // The 0xFF data bytes still need programming, because as_memory makes them FF 00 and not the
    // erased FF FF.
    std::vector<uint8_t> data = {0xA5, 0xFE, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF};
    auto image = as_memory(data);
    image.resize(AREA_SIZE, 0xFF);
    uint32_t buf = r.put(image);
    EXPECT_EQ(r.call("ProgramPage", AREA, AREA_SIZE, buf), 0u);
    EXPECT_EQ(r.chip.area.mem, image);
    EXPECT_EQ(r.chip.programs, 1u + 7u);  // FAP after the erase, then the seven others that differ
    // The same image again: every halfword already holds its value.
    EXPECT_EQ(r.call("ProgramPage", AREA, AREA_SIZE, buf), 0u);
    EXPECT_EQ(r.chip.programs, 8u);
    EXPECT_EQ(r.call("BlankCheck", AREA + 0x10, AREA_SIZE - 0x10, 0xFF), 0u);
    EXPECT_EQ(r.call("BlankCheck", AREA, 0x10, 0xFF), 1u);
    // A halfword that holds another value cannot be programmed over.
    r.put(as_memory({0xA5, 0xFE, 0x13}));
    // The first two halfwords match and the third wants 0x13 where 0x12 is stored. programs stays
    // at 8, so the image refuses before it stores anything.
    EXPECT_EQ(r.call("ProgramPage", AREA, 6, buf), 1u);
    EXPECT_EQ(r.chip.programs, 8u);
    EXPECT_EQ(r.chip.faults, 0u);
    return r.outcome();
  });
}

TEST(At32f421Usd, ErrorBitsGiveOneAndAreCleared) {
  at_both_bases([](uint32_t base) {
    UsdRig r(base);
    r.chip.high_level = true;
    EXPECT_EQ(r.call("Init", AREA, 0, 2), 0u);
    EXPECT_EQ(r.call("EraseSector", AREA), 1u);
    // The image itself has to clear EPPERR before it returns.
    EXPECT_EQ(r.chip.sts, 0u);
    EXPECT_EQ(r.call("ProgramPage", AREA + 4, 2, r.put(as_memory({0x42}))), 1u);
    EXPECT_EQ(r.chip.sts, 0u);
    EXPECT_EQ(r.call("ProgramPage", AREA + 0x1FE, 4, r.put({1, 2, 3, 4})), 1u);  // beyond the area
    return r.outcome();
  });
}

TEST(At32f421Usd, BusyThatNeverClearsKeepsWaiting) {
  UsdRig r(kBases[0]);
  EXPECT_EQ(r.call("Init", AREA, 0, 1), 0u);
  // Set after Init, so the endless wait belongs to EraseChip.
  r.chip.busy.stuck = true;
  r.call_hangs("EraseChip");
}

}  // namespace
