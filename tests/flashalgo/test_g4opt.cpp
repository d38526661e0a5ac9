// Behaviour of the STM32G4 option-byte images (30: 11 words, 35: 6 words)
// against a model of the option registers with their keys and option start.
#include <gtest/gtest.h>

#include "rig.h"

namespace {

// Absolute addresses; option registers are found by adding the kRegs offsets to FLASH.
constexpr uint32_t FLASH = 0x40022000, KEYR = FLASH + 0x08, OPTKEYR = FLASH + 0x0C, SR = FLASH + 0x10,
                   CR = FLASH + 0x14;
constexpr uint32_t AREA = 0x1FFF7800;
constexpr uint32_t SR_BSY = 1u << 16, SR_OPTVERR = 1u << 15, SR_WRPERR = 1u << 4;
constexpr uint32_t CR_OPTSTRT = 1u << 17, CR_OBL_LAUNCH = 1u << 27, CR_OPTLOCK = 1u << 30, CR_LOCK = 1u << 31;
// Register offsets of the image words, in image order.
constexpr uint32_t kRegs[11] = {0x20, 0x24, 0x28, 0x2C, 0x30, 0x70, 0x44, 0x48, 0x4C, 0x50, 0x74};
// Factory values in the same order.
constexpr uint32_t kFactory[11] = {0xFFEFF8AA, 0xFFFFFFFF, 0x00FF0000, 0xFF00FFFF, 0xFF00FFFF, 0xFF00FE00,
                                   0xFFFFFFFF, 0xFFFFFFFF, 0xFF00FFFF, 0xFF00FFFF, 0xFF00FF00};

// Writes to option registers change opt; an accepted option start copies opt to loaded. Comparing
// the two tells a register write from a committed value.
struct G4Chip : PlainRegs {
  unsigned words;
  uint32_t opt[11], loaded[11];  // option registers; what the option area holds
  uint32_t sr = 0, cr = CR_LOCK | CR_OPTLOCK;
  int key_step = 0, optkey_step = 0;
  // Nothing clears this flag, so after one bad key write the later ones fail too and a lock that
  // is still closed stays closed.
  bool key_dead = false;  // a wrong key locks until reset
  bool invalid = false;   // the next option start fails its validity check
  Busy busy;
  unsigned starts = 0, launches = 0;
  uint64_t refused = 0, key_faults = 0;

  // The full eleven registers are filled even for the six-word image; words only limits which
  // addresses index_of() recognises.
  explicit G4Chip(unsigned w) : words(w) {
    std::copy(kFactory, kFactory + 11, opt);
    std::copy(kFactory, kFactory + 11, loaded);
  }
  // With six words, offset 0x44 gives -1 and is treated as an ordinary register.
  int index_of(uint32_t a) const {
    for (unsigned i = 0; i < words; i++)
      if (a == FLASH + kRegs[i]) return int(i);
    return -1;
  }
  uint32_t read(uint32_t a, unsigned size) override {
    if (size != 4) refused++;  // these registers take word access only
    if (a == SR) {
      bool b = busy.poll();
      return sr | (b ? SR_BSY : 0);
    }
    if (a == CR) return cr;
    int i = index_of(a);
    return i >= 0 ? opt[i] : regs[a];
  }
  // k1 moves step to 1, k2 moves it to 2, which clears the lock bit and resets step. A key for a
  // lock that is already open is a fault, so an image has to look at CR before it sends keys.
  void key(int& step, uint32_t v, uint32_t k1, uint32_t k2, uint32_t bit, bool allowed) {
    if (!allowed || key_dead || !(cr & bit) || (step == 0 ? v != k1 : v != k2)) {
      key_dead = true, key_faults++;
      return;
    }
    if (++step == 2) cr &= ~bit, step = 0;
  }
  void write(uint32_t a, unsigned size, uint32_t v) override {
    if (a == KEYR) return key(key_step, v, 0x45670123, 0xCDEF89AB, CR_LOCK, true);
    // CR_LOCK must be open before the option keys are accepted.
    if (a == OPTKEYR) return key(optkey_step, v, 0x08192A3B, 0x4C5D6E7F, CR_OPTLOCK, !(cr & CR_LOCK));
    if (a == SR) {
      // Write one to clear; the mask covers OPTVERR and WRPERR. Busy is not stored in sr and
      // cannot be cleared this way.
      sr &= ~(v & 0xC3FB);
      return;
    }
    if (a == CR) {
      if (cr & CR_LOCK) {
        refused++;
        return;
      }
      if (v & CR_OBL_LAUNCH) launches++;
      // Writing CR_LOCK closes both locks. Otherwise OPTLOCK keeps its state whatever v holds, so
      // a plain CR write cannot open it.
      uint32_t locks = (v & CR_LOCK) ? CR_LOCK | CR_OPTLOCK : cr & CR_OPTLOCK;
      // The start and launch bits are not stored and read back as 0.
      cr = (v & ~(CR_OPTSTRT | CR_LOCK | CR_OPTLOCK | CR_OBL_LAUNCH)) | locks;
      if ((v & CR_OPTSTRT) && !(cr & CR_OPTLOCK)) {
        starts++;
        busy.start(5);
        // A failed check still counts as a start and takes busy time, but loaded keeps its old
        // values.
        if (invalid)
          sr |= SR_OPTVERR;
        else
          std::copy(opt, opt + 11, loaded);
      }
      return;
    }
    int i = index_of(a);
    if (i >= 0) {
      if (cr & CR_OPTLOCK)
        refused++;
      else
        opt[i] = v;
      return;
    }
    PlainRegs::write(a, size, v);
  }
};

struct G4Rig : Rig {
  G4Chip chip;
  // chip is built after the Rig base, so img is already available: a 44-byte record gives 11
  // words, a 24-byte one gives 6.
  G4Rig(const std::string& nn, uint32_t base) : Rig(nn, base), chip(img.record.size / 4) {
    emu.map(FLASH, 0x1000, &chip);
  }
  uint32_t size() const { return img.record.size; }
  std::string outcome() {
    std::string s = trace;
    for (uint32_t v : chip.loaded) s += std::to_string(v) + ",";
    return s;
  }
};

// Low byte first, as the image reads its buffer: 0xFFEFF8AA becomes AA F8 EF FF.
std::vector<uint8_t> bytes_of(const std::vector<uint32_t>& words) {
  std::vector<uint8_t> b;
  for (uint32_t w : words)
    for (int i = 0; i < 4; i++) b.push_back(uint8_t(w >> (8 * i)));
  return b;
}

class G4Options : public testing::TestWithParam<ImageRow> {};

TEST_P(G4Options, ProgramsTheWholeImageWithoutLaunching) {
  at_both_bases([&](uint32_t base) {
    G4Rig r(GetParam().nn, base);
    std::vector<uint32_t> want;
    // Two bits are flipped per word, so each value differs from its factory value: word 1 turns
    // 0xFFFFFFFF into 0xFFFDFDFF.
    for (unsigned i = 0; i < r.chip.words; i++)
      want.push_back(kFactory[i] ^ (0x00010100u << (i % 7)));  // a different value in every register
    uint32_t buf = r.put(bytes_of(want));
    EXPECT_EQ(r.call("Init", AREA, 0, 2), 0u);
    // Both erase calls report success without an option start; the new values come with
    // ProgramPage alone.
    EXPECT_EQ(r.call("EraseChip"), 0u);
    EXPECT_EQ(r.call("EraseSector", AREA), 0u);
    EXPECT_EQ(r.chip.starts, 0u);
    EXPECT_EQ(r.call("ProgramPage", AREA, r.size(), buf), 0u);
    // One start commits the whole page, after the registers have been written.
    EXPECT_EQ(r.chip.starts, 1u);
    // On the STM32 a launch reloads the option bytes by resetting the chip, which would end the
    // session.
    EXPECT_EQ(r.chip.launches, 0u);
    EXPECT_EQ(std::vector<uint32_t>(r.chip.loaded, r.chip.loaded + r.chip.words), want);
    EXPECT_EQ(r.call("Verify", AREA, r.size(), buf), AREA + r.size());
    // opt[2] sits at image offset 8 and bit 8 is in its second byte, so the first mismatch is at
    // offset 9. loaded is unchanged, so Verify must read the registers.
    r.chip.opt[2] ^= 0x100;
    EXPECT_EQ(r.call("Verify", AREA, r.size(), buf), AREA + 9);
    EXPECT_EQ(r.call("UnInit", 2), 0u);
    EXPECT_EQ(r.chip.cr & (CR_LOCK | CR_OPTLOCK), CR_LOCK | CR_OPTLOCK);
    EXPECT_EQ(r.chip.key_faults, 0u);
    EXPECT_EQ(r.chip.refused, 0u);
    return r.outcome();
  });
}

TEST_P(G4Options, PartialPageKeepsTheOtherRegisters) {
  at_both_bases([&](uint32_t base) {
    G4Rig r(GetParam().nn, base);
    EXPECT_EQ(r.call("Init", AREA, 0, 2), 0u);
    // WRP1AR alone, then one byte of OPTR (the read protection), twice to show
    // that a second run finds the controller unlocked and leaves the keys alone.
    EXPECT_EQ(r.call("ProgramPage", AREA + 0x0C, 4, r.put(bytes_of({0xFF000010}))), 0u);
    // The single byte at offset 1 goes from F8 to F9; the image has to merge it into the word,
    // giving 0xFFEFF9AA.
    EXPECT_EQ(r.call("ProgramPage", AREA + 1, 1, r.put({0xF9})), 0u);
    std::vector<uint32_t> want(kFactory, kFactory + r.chip.words);
    want[3] = 0xFF000010;
    want[0] = 0xFFEFF9AA;
    EXPECT_EQ(std::vector<uint32_t>(r.chip.loaded, r.chip.loaded + r.chip.words), want);
    EXPECT_EQ(r.chip.key_faults, 0u);
    EXPECT_EQ(r.call("ProgramPage", AREA + r.size() - 2, 4, r.put({1, 2, 3, 4})), 1u);  // beyond the area
    return r.outcome();
  });
}

TEST_P(G4Options, ValidityErrorGivesOneAndIsCleared) {
  at_both_bases([&](uint32_t base) {
    G4Rig r(GetParam().nn, base);
    r.chip.sr = SR_WRPERR;  // stale, from before
    r.chip.invalid = true;
    EXPECT_EQ(r.call("Init", AREA, 0, 2), 0u);
    EXPECT_EQ(r.call("ProgramPage", AREA, 4, r.put(bytes_of({0xFFEFF8BB}))), 1u);
    // Both the stale WRPERR and the new OPTVERR must be gone, or the retry below would report an
    // old error.
    EXPECT_EQ(r.chip.sr, 0u);
    r.chip.invalid = false;
    EXPECT_EQ(r.call("ProgramPage", AREA, 4, r.put(bytes_of({0xFFEFF8BB}))), 0u);
    // The failed attempt had already changed opt[0], so loaded is what proves the second start
    // went through.
    EXPECT_EQ(r.chip.loaded[0], 0xFFEFF8BBu);
    return r.outcome();
  });
}

TEST_P(G4Options, BlankCheckLeavesTheCheckToTheCaller) {
  G4Rig r(GetParam().nn, kBases[0]);
  EXPECT_EQ(r.call("Init", AREA, 0, 3), 0u);
  EXPECT_EQ(r.call("BlankCheck", AREA, r.size(), 0xFF), 1u);
  // Both locks are still closed, so neither Init for this function nor BlankCheck sent the keys.
  EXPECT_EQ(r.chip.cr, CR_LOCK | CR_OPTLOCK) << "nothing touched";
}

TEST_P(G4Options, BusyThatNeverClearsKeepsWaiting) {
  G4Rig r(GetParam().nn, kBases[1]);
  EXPECT_EQ(r.call("Init", AREA, 0, 2), 0u);
  r.chip.busy.stuck = true;
  // The controller is busy before the call, so ProgramPage hangs without needing an option start
  // of its own.
  r.chip.busy.start(1);
  r.call_hangs("ProgramPage", AREA, 4, r.put(bytes_of({0xFFEFF8AA})));
}

INSTANTIATE_TEST_SUITE_P(Images, G4Options, testing::ValuesIn(image_rows("g4opt")), row_name);

}  // namespace
