// Behaviour of the BlueNRG-1 image (37) against a model of its flash command
// engine: word-offset addresses, erase/mass-erase/word/burst commands, and
// completion flags in the raw interrupt register.
#include <gtest/gtest.h>

#include "rig.h"

namespace {

// 0x28000 bytes are 0xA000 words, so a word offset fits the 16-bit address register.
constexpr uint32_t FLASH = 0x10040000, SIZE = 0x28000, PAGE = 0x800;
constexpr uint32_t CTRL = 0x40100000, COMMAND = CTRL, IRQRAW = CTRL + 0x10, ADDRESS = CTRL + 0x18, DATA0 = CTRL + 0x40;
constexpr uint32_t CMDDONE = 1, CMDSTART = 2, CMDERR = 4, ILLCMD = 8;

// ADDRESS and DATA writes are only latched; a COMMAND write runs the operation at once on the
// latched values. The image sees the end later, when its reads of IRQRAW have used up the busy
// time.
struct BlueNrgChip : PlainRegs {
  FlashArray flash{FLASH, SIZE};
  uint32_t raw = 0, address = 0, data[4] = {};
  std::set<uint32_t> protected_pages;  // page offsets that refuse erase and write
  Busy busy;
  uint64_t words = 0, bursts = 0, page_erases = 0, mass_erases = 0, overlapping = 0;

  void refuse(uint32_t bit) { raw |= bit; }
  void run(uint32_t cmd) {
    // Word offset to byte offset: 0x9FFF becomes 0x27FFC. The next check looks at address as well
    // as off, because a large value such as 0x40000000 would wrap to offset 0. It covers mass
    // erase too, so a stale address can refuse that command.
    uint32_t off = address << 2;
    if (address > 0xFFFF || off >= SIZE)  // the register holds a 16-bit word offset
      return refuse(ILLCMD);
    bool prot = protected_pages.count(off & ~(PAGE - 1)) != 0;
    switch (cmd) {
      case 0x11:
        if (prot) return refuse(CMDERR);
        page_erases++;
        // A word offset anywhere in the page selects it; the low bits are masked off.
        std::fill(flash.mem.begin() + (off & ~(PAGE - 1)), flash.mem.begin() + (off & ~(PAGE - 1)) + PAGE, 0xFF);
        break;
      case 0x22:
        // One protected page is enough to refuse the mass erase.
        if (!protected_pages.empty()) return refuse(CMDERR);
        mass_erases++;
        flash.fill(0xFF);
        break;
      case 0x33:
      case 0xCC: {
        unsigned n = cmd == 0x33 ? 1 : 4;
        // Sixteen-byte alignment keeps a burst inside one page, so the single protection check
        // covers its four words.
        if (cmd == 0xCC && (off & 15)) return refuse(ILLCMD);
        if (prot) return refuse(CMDERR);
        (n == 1 ? words : bursts)++;
        // Little-endian bytes are ANDed in: programming clears bits and cannot set them, so data
        // written over unerased flash shows up as a mismatch.
        for (unsigned w = 0; w < n; w++)
          for (unsigned b = 0; b < 4; b++) flash.mem[off + 4 * w + b] &= uint8_t(data[w] >> (8 * b));
        break;
      }
      default:
        return refuse(ILLCMD);
    }
  }
  uint32_t read(uint32_t a, unsigned) override {
    if (a == IRQRAW) {
      // CMDDONE is raised by the poll on which the busy time runs out. Later reads do not raise it
      // again once the image has cleared it.
      if (busy.poll() && !busy.active()) raw |= CMDDONE;
      return raw;
    }
    return regs[a];
  }
  void write(uint32_t a, unsigned size, uint32_t v) override {
    if (a == IRQRAW) {
      raw &= ~v;
    } else if (a == ADDRESS) {
      address = v;
    } else if (a >= DATA0 && a < DATA0 + 16) {
      data[(a - DATA0) / 4] = v;
    } else if (a == COMMAND) {
      if (busy.active()) overlapping++;  // a command while the last one still runs
      raw |= CMDSTART;
      // Busy starts before run(), so a refused command also completes: its error bit is there at
      // once and CMDDONE follows.
      busy.start(3);
      run(v);
    } else {
      PlainRegs::write(a, size, v);
    }
  }
};

struct BlueNrgRig : Rig {
  BlueNrgChip chip;
  explicit BlueNrgRig(uint32_t base) : Rig("37", base) {
    emu.map(CTRL, 0x1000, &chip);
    emu.map(FLASH, SIZE, &chip.flash);
  }
  std::string outcome() { return trace + digest(chip.flash.mem); }
  void expect_clean() {
    EXPECT_EQ(chip.overlapping, 0u);
    // Direct stores by the image into the mapped flash would show here.
    EXPECT_EQ(chip.flash.bad_access, 0u) << "the flash changes only through commands";
  }
};

TEST(BlueNrg1, ProgramsWithBurstsAndWordsAndReadsBack) {
  at_both_bases([](uint32_t base) {
    BlueNrgRig r(base);
    EXPECT_EQ(r.call("Init", FLASH, 0, 2), 0u);
    auto data = pattern(PAGE, 14);
    EXPECT_EQ(r.call("ProgramPage", FLASH + SIZE - PAGE, PAGE, r.put(data)), 0u);
    std::printf("figure flashalgo_37_insn_per_halfword = %.1f insn\n", r.last_insns / (PAGE / 2.0));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), r.chip.flash.mem.end() - PAGE));
    // 0x800 / 16 = 128 bursts, with no single words for an aligned page.
    EXPECT_EQ(r.chip.bursts, PAGE / 16);
    EXPECT_EQ(r.chip.words, 0u);
    // Unaligned start and a tail shorter than a word: words around the bursts.
    r.chip.bursts = 0;
    // The range is 0x1004 to 0x102A: words at 0x1004, 0x1008 and 0x100C, a burst at 0x1010, then
    // words at 0x1020, 0x1024 and 0x1028. The last word carries three data bytes, and its fourth
    // must leave 0xFF.
    EXPECT_EQ(r.call("ProgramPage", FLASH + 0x1004, 0x27, r.put(data)), 0u);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 0x27, r.chip.flash.mem.begin() + 0x1004));
    EXPECT_EQ(r.chip.flash.mem[0x1004 + 0x27], 0xFF);
    EXPECT_EQ(r.chip.bursts, 1u);
    EXPECT_EQ(r.chip.words, 3u + 3u);
    EXPECT_EQ(r.call("UnInit", 2), 0u);
    r.expect_clean();
    return r.outcome();
  });
}

TEST(BlueNrg1, ErasesPageAndChip) {
  at_both_bases([](uint32_t base) {
    BlueNrgRig r(base);
    r.chip.flash.fill(0);
    EXPECT_EQ(r.call("Init", FLASH, 0, 1), 0u);
    // The last word of the flash selects the page at offset 0x27800.
    EXPECT_EQ(r.call("EraseSector", FLASH + 0x27FFC), 0u);
    EXPECT_TRUE(r.chip.flash.all(FLASH + SIZE - PAGE, PAGE, 0xFF));
    EXPECT_TRUE(r.chip.flash.all(FLASH, SIZE - PAGE, 0x00));
    EXPECT_EQ(r.call("EraseChip"), 0u);
    EXPECT_TRUE(r.chip.flash.all(FLASH, SIZE, 0xFF));
    EXPECT_EQ(r.chip.page_erases, 1u);
    EXPECT_EQ(r.chip.mass_erases, 1u);
    r.expect_clean();
    return r.outcome();
  });
}

TEST(BlueNrg1, CommandErrorGivesOneAndFlagsAreCleared) {
  at_both_bases([](uint32_t base) {
    BlueNrgRig r(base);
    r.chip.protected_pages = {0x800};
    EXPECT_EQ(r.call("Init", FLASH, 0, 1), 0u);
    EXPECT_EQ(r.call("EraseSector", FLASH + 0x800), 1u);
    // Error, start and done flags all have to be cleared by the image, even on failure.
    EXPECT_EQ(r.chip.raw, 0u);
    EXPECT_EQ(r.call("ProgramPage", FLASH + 0x800, 16, r.put(pattern(16, 15))), 1u);
    EXPECT_EQ(r.call("EraseChip"), 1u);
    // An earlier refusal must not leak into the next command.
    EXPECT_EQ(r.call("EraseSector", FLASH + 0x1000), 0u);
    EXPECT_EQ(r.call("ProgramPage", FLASH + SIZE - 4, 8, r.put(pattern(8, 15))), 1u);  // beyond the flash
    r.expect_clean();
    return r.outcome();
  });
}

TEST(BlueNrg1, CommandThatNeverCompletesKeepsWaiting) {
  BlueNrgRig r(kBases[1]);
  EXPECT_EQ(r.call("Init", FLASH, 0, 1), 0u);
  // Init has already returned, so the wait that hangs is the one for the mass-erase command.
  r.chip.busy.stuck = true;
  r.call_hangs("EraseChip");
}

}  // namespace
