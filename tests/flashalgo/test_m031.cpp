// Behaviour of the M031 images (07 APROM, 08 and 32 LDROM, 31 CONFIG) against
// a model of the FMC's ISP engine, at two load bases.
#include <gtest/gtest.h>

#include "rig.h"

namespace {

// Absolute addresses in three separate register blocks, which the rig maps to one chip object.
constexpr uint32_t REGLCTL = 0x40000100, AHBCLK = 0x40000204, WDT_RSTCNT = 0x40040008;
constexpr uint32_t FMC = 0x4000C000, ISPCTL = FMC, ISPADDR = FMC + 4, ISPDAT = FMC + 8, ISPCMD = FMC + 0xC,
                   ISPTRG = FMC + 0x10;
constexpr uint32_t ISPEN = 1, APUEN = 8, CFGUEN = 0x10, LDUEN = 0x20, ISPFF = 0x40;
constexpr uint32_t APROM = 0, LDROM = 0x100000, CONFIG = 0x300000;
constexpr uint32_t CONFIG2_ERASED = 0xFFFFFF5A;  // what CONFIG2 reads right after an erase

// The ISP engine: protected registers that take writes only after the
// three-byte unlock, commands started by ISPGO that need the ISP clock, ISPEN
// and the update-enable bit of their area, and the fail flag.
struct M031Chip : PlainRegs {
  std::vector<uint8_t> aprom = std::vector<uint8_t>(0x80000, 0xFF), ldrom = std::vector<uint8_t>(0x1000, 0xFF);
  std::vector<uint8_t> config = std::vector<uint8_t>(12, 0xFF);
  Watchdog wdg;
  std::set<uint32_t> failing;  // addresses whose operation fails (e.g. locked chip with ICE)
  Busy busy;

  bool unlocked = false;
  int unlock_step = 0;
  // Bit 2 of ahbclk, the ISP clock, starts out clear, so the image has to switch it on or its
  // first command never ends.
  uint32_t ctl = 0, adr = 0, dat = 0, cmd = 0, ahbclk = 0x10;
  uint64_t protected_writes = 0, page_erases = 0, programs = 0, reads = 0, config_erases = 0;

  // CONFIG2 is the third word, at offset 8; its low byte reads 0x5A after an erase.
  M031Chip() { set_config(CONFIG2_ERASED, 8); }
  void set_config(uint32_t v, uint32_t off) {
    for (int i = 0; i < 4; i++) config[off + i] = uint8_t(v >> (8 * i));
  }

  // The area an address belongs to, with its update-enable bit.
  std::vector<uint8_t>* area(uint32_t a, uint32_t& off, uint32_t& enable) {
    // off and enable are written only when an area matches, so run() gives them starting values.
    // The sizes of the vectors set the limits of the areas.
    if (a < aprom.size()) {
      off = a, enable = APUEN;
      return &aprom;
    }
    if (a >= LDROM && a < LDROM + ldrom.size()) {
      off = a - LDROM, enable = LDUEN;
      return &ldrom;
    }
    if (a >= CONFIG && a < CONFIG + config.size()) {
      off = a - CONFIG, enable = CFGUEN;
      return &config;
    }
    return nullptr;
  }

  void run() {
    uint32_t off = 0, enable = 0;
    std::vector<uint8_t>* mem = area(adr, off, enable);
    // These conditions hold for each command: ISP enabled, a mapped and word-aligned address, and
    // no failure asked for by the test.
    bool ok = (ctl & ISPEN) && mem && !(adr & 3) && !failing.count(adr);
    // Reading needs no update-enable bit, unlike programming and erasing.
    if (ok && cmd == 0x00) {
      reads++;
      dat = uint32_t(mem->at(off)) | mem->at(off + 1) << 8 | mem->at(off + 2) << 16 | uint32_t(mem->at(off + 3)) << 24;
    } else if (ok && cmd == 0x21 && (ctl & enable)) {
      programs++;
      // Bits can only go from 1 to 0, so programming twice without an erase leaves the AND of both
      // values.
      for (int i = 0; i < 4; i++) mem->at(off + i) &= uint8_t(dat >> (8 * i));
    } else if (ok && cmd == 0x22 && (ctl & enable) && mem == &config && off == 0) {
      config_erases++;
      std::fill(config.begin(), config.end(), 0xFF);
      set_config(CONFIG2_ERASED, 8);
    } else if (ok && cmd == 0x22 && (ctl & enable) && !(off & 0x1FF) && mem != &config) {
      page_erases++;
      std::fill(mem->begin() + off, mem->begin() + off + 0x200, 0xFF);
    } else {
      ctl |= ISPFF;
    }
  }

  uint32_t read(uint32_t a, unsigned) override {
    switch (a) {
      case REGLCTL:
        return unlocked;
      case AHBCLK:
        return ahbclk;
      case ISPCTL:
        return ctl;
      case ISPDAT:
        return dat;
      case ISPTRG: {
        bool b = (ahbclk & 4) ? busy.poll() : busy.active();  // no ISP clock: it never ends
        // The watchdog is told on each wait read whether the engine was busy, which is how a wait
        // loop that forgets to feed it is noticed.
        wdg.poll(b);
        return b;
      }
      default:
        return regs[a];
    }
  }

  void write(uint32_t a, unsigned size, uint32_t v) override {
    if (a == REGLCTL) {
      static const uint32_t seq[3] = {0x59, 0x16, 0x88};
      // Writing 0 locks again and forgets a half-finished sequence.
      if (v == 0) {
        unlocked = false, unlock_step = 0;
      } else if (v == seq[unlock_step]) {
        if (++unlock_step == 3) unlocked = true, unlock_step = 0;
      } else {
        // A wrong byte restarts the sequence, but 0x59 counts as its new first byte: 59 59 16 88
        // still unlocks.
        unlock_step = v == 0x59;
      }
      return;
    }
    if (a == WDT_RSTCNT) {
      if (v == 0x5AA5) wdg.feed();
      return;
    }
    // Writes to these three registers while locked are dropped and counted.
    bool guarded = a == AHBCLK || a == ISPCTL || a == ISPTRG;
    if (guarded && !unlocked) {
      protected_writes++;
      return;
    }
    switch (a) {
      case AHBCLK:
        ahbclk = v;
        break;
      case ISPCTL:
        // ISPFF is cleared by writing 1 and kept by writing 0: with ctl = 0x49, v = 0x49 leaves
        // 0x09 and v = 0x09 leaves 0x49.
        ctl = (v & ~ISPFF) | (ctl & ISPFF & ~v);
        break;
      case ISPADDR:
        adr = v;
        break;
      case ISPDAT:
        dat = v;
        break;
      case ISPCMD:
        cmd = v & 0x7F;
        break;
      case ISPTRG:
        if (v & 1) {
          // The work is done at once and busy starts afterwards, so memory already holds the
          // result while ISPTRG still reads as busy.
          run();
          busy.start(3);
        }
        break;
      default:
        PlainRegs::write(a, size, v);
    }
  }
};

struct M031Rig : Rig {
  M031Chip chip;
  uint32_t dev, size;
  M031Rig(const std::string& nn, uint32_t base) : Rig(nn, base), dev(img.record.adr), size(img.record.size) {
    // An LDROM image gets an area of exactly its record's size; accesses past the end then set
    // ISPFF.
    chip.ldrom.resize(img.record.adr == LDROM ? img.record.size : 0x1000, 0xFF);
    emu.map(0x40000000, 0x1000, &chip);
    emu.map(FMC, 0x1000, &chip);
    emu.map(0x40040000, 0x1000, &chip);
  }
  // The record's start address decides which area is under test.
  std::vector<uint8_t>& mem() { return dev == APROM ? chip.aprom : dev == LDROM ? chip.ldrom : chip.config; }
  std::string outcome() { return trace + digest(chip.aprom) + digest(chip.ldrom) + digest(chip.config); }
  void expect_clean() {
    EXPECT_EQ(chip.protected_writes, 0u);
    EXPECT_EQ(chip.wdg.unfed_turns, 0u);
    EXPECT_EQ(chip.ctl & ISPFF, 0u);
  }
};

class M031 : public testing::TestWithParam<ImageRow> {};

TEST_P(M031, InitEnablesTheAreaAndUnInitLocksAgain) {
  at_both_bases([&](uint32_t base) {
    M031Rig r(GetParam().nn, base);
    EXPECT_EQ(r.call("Init", r.dev, 0, 2), 0u);
    uint32_t want = r.dev == APROM ? APUEN : r.dev == LDROM ? LDUEN : CFGUEN;
    // All three enable bits are masked in, so Init must open its own area and leave the other two
    // closed.
    EXPECT_EQ(r.chip.ctl & (ISPEN | APUEN | LDUEN | CFGUEN), ISPEN | want);
    EXPECT_TRUE(r.chip.ahbclk & 4);
    EXPECT_TRUE(r.chip.unlocked);
    EXPECT_EQ(r.call("UnInit", 2), 0u);
    EXPECT_EQ(r.chip.ctl & (ISPEN | APUEN | LDUEN | CFGUEN), 0u);
    EXPECT_FALSE(r.chip.unlocked);
    r.expect_clean();
    return r.outcome();
  });
}

TEST_P(M031, ProgramsVerifiesAndErases) {
  at_both_bases([&](uint32_t base) {
    M031Rig r(GetParam().nn, base);
    bool config = r.dev == CONFIG;
    // For CONFIG the first step is 8 bytes, which leaves CONFIG2 out of the pattern write.
    uint32_t page = config ? 8 : 0x200;
    uint32_t at = config ? r.dev : r.dev + r.size - page;  // last page
    EXPECT_EQ(r.call("Init", r.dev, 0, 2), 0u);
    auto data = pattern(page, 11);
    uint32_t buf = r.put(data);
    EXPECT_EQ(r.call("ProgramPage", at, page, buf), 0u);
    if (!config)
      std::printf("figure flashalgo_%s_insn_per_halfword = %.1f insn\n", GetParam().nn.c_str(),
                  r.last_insns / (page / 2.0));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), r.mem().begin() + (at - r.dev)));
    // Success is the address just past the range; a mismatch gives the address of the first
    // differing byte, at + 5 below.
    EXPECT_EQ(r.call("Verify", at, page, buf), at + page);
    r.mem()[at - r.dev + 5] ^= 0x10;
    EXPECT_EQ(r.call("Verify", at, page, buf), at + 5);
    // Four bytes into the page: the model refuses an unaligned erase, so the image must align the
    // address itself.
    EXPECT_EQ(r.call("EraseSector", at + 4), 0u);
    if (config) {
      EXPECT_EQ(r.chip.config_erases, 1u);
    } else {
      EXPECT_EQ(r.chip.page_erases, 1u);
      // Not checked for CONFIG, whose third word does not read all 0xFF after an erase.
      EXPECT_TRUE(std::all_of(r.mem().end() - page, r.mem().end(), [](uint8_t b) { return b == 0xFF; }));
    }
    r.expect_clean();
    return r.outcome();
  });
}

TEST_P(M031, FailFlagGivesOneAndIsCleared) {
  at_both_bases([&](uint32_t base) {
    M031Rig r(GetParam().nn, base);
    // Both words of the 8-byte range fail, for reads, programs and erases alike.
    r.chip.failing = {r.dev, r.dev + 4};
    EXPECT_EQ(r.call("Init", r.dev, 0, 2), 0u);
    uint32_t buf = r.put(pattern(8, 12));
    EXPECT_EQ(r.call("ProgramPage", r.dev, 8, buf), 1u);
    // Checked after each call, since a flag left standing would fail the next one.
    EXPECT_EQ(r.chip.ctl & ISPFF, 0u);
    EXPECT_EQ(r.call("EraseSector", r.dev), 1u);
    EXPECT_EQ(r.chip.ctl & ISPFF, 0u);
    EXPECT_EQ(r.call("Verify", r.dev, 8, buf), r.dev);  // a failed read is a mismatch
    EXPECT_EQ(r.chip.ctl & ISPFF, 0u);
    return r.outcome();
  });
}

TEST_P(M031, BusyThatNeverClearsKeepsWaiting) {
  M031Rig r(GetParam().nn, kBases[1]);
  EXPECT_EQ(r.call("Init", r.dev, 0, 1), 0u);
  // Init must finish first, so the hang is in the erase wait.
  r.chip.busy.stuck = true;
  r.call_hangs("EraseSector", r.dev);
}

INSTANTIATE_TEST_SUITE_P(Images, M031, testing::ValuesIn(image_rows("m031")), row_name);

TEST(M031Config, FullWriteIsEightBytesThenFourAndVerifyReadsThroughIsp) {
  at_both_bases([](uint32_t base) {
    M031Rig r("31", base);
    EXPECT_EQ(r.call("Init", CONFIG, 0, 1), 0u);
    // The result 1 comes without any ISP read, as the next line shows.
    EXPECT_EQ(r.call("BlankCheck", CONFIG, 12, 0xFF), 1u);  // left to the caller
    EXPECT_EQ(r.chip.reads, 0u);
    EXPECT_EQ(r.call("EraseSector", CONFIG), 0u);
    std::vector<uint8_t> cfg = {0xDF, 0xFF, 0xEF, 0xFF, 0xFF, 0xF7, 0x00, 0x00, 0x5A, 0xFF, 0xFF, 0xFF};
    uint32_t buf = r.put(cfg);
    EXPECT_EQ(r.call("ProgramPage", CONFIG, 8, buf), 0u);
    EXPECT_EQ(r.call("ProgramPage", CONFIG + 8, 4, buf + 8), 0u);
    // Two words in the first call and one in the second.
    EXPECT_EQ(r.chip.programs, 3u);
    EXPECT_EQ(r.chip.config, cfg);
    // Counted as a difference, so reads made by earlier calls do not matter: 12 bytes take 3 word
    // reads.
    uint64_t before = r.chip.reads;
    EXPECT_EQ(r.call("Verify", CONFIG, 12, buf), CONFIG + 12);
    EXPECT_EQ(r.chip.reads - before, 3u);
    r.expect_clean();
    return r.outcome();
  });
}

TEST(M031Ldrom, BlankCheckReadsThroughIsp) {
  at_both_bases([](uint32_t base) {
    M031Rig r("08", base);
    EXPECT_EQ(r.call("Init", LDROM, 0, 3), 0u);
    EXPECT_EQ(r.call("BlankCheck", LDROM, 0x1000, 0xFF), 0u);
    // 0x1000 bytes are 0x400 words, one ISP read for each.
    EXPECT_EQ(r.chip.reads, 0x400u);
    r.chip.ldrom[0x7FE] = 0x00;
    EXPECT_EQ(r.call("BlankCheck", LDROM + 0x600, 0x200, 0xFF), 1u);
    // The range now ends at 0x7FD. The word at 0x7FC also holds the bad byte 0x7FE, so the tail of
    // a word has to be left out of the comparison.
    EXPECT_EQ(r.call("BlankCheck", LDROM + 0x600, 0x1FE, 0xFF), 0u);
    r.expect_clean();
    return r.outcome();
  });
}

TEST(M031Aprom, OddTailIsPaddedWithErasedBytes) {
  at_both_bases([](uint32_t base) {
    M031Rig r("07", base);
    EXPECT_EQ(r.call("Init", APROM, 0, 2), 0u);
    auto data = pattern(8, 13);
    // Six bytes take two words; the last two bytes must be written as 0xFF and not as bytes 6 and
    // 7 of the buffer.
    EXPECT_EQ(r.call("ProgramPage", 0x40000, 6, r.put(data)), 0u);
    std::vector<uint8_t> want(data.begin(), data.begin() + 6);
    want.resize(8, 0xFF);
    EXPECT_EQ(std::vector<uint8_t>(r.chip.aprom.begin() + 0x40000, r.chip.aprom.begin() + 0x40008), want);
    r.expect_clean();
    return r.outcome();
  });
}

}  // namespace
