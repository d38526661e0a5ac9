// Behaviour of the key-unlocked internal-flash images against the controller
// model, at two load bases each.
#include <gtest/gtest.h>

#include "rig.h"

namespace {

// The APM32 controller sits at another base; the other two rigs share FMC.
constexpr uint32_t FMC = 0x40022000, APM_FMC = 0x40011000;
constexpr uint32_t RCC_CFG = 0x40021004, DBG = 0xE0042004;
constexpr uint32_t SYSMEM = 0x1FFFE400, SYSMEM_MODE = FMC + 0x74, MAIN = 0x08000000;

// An image with its chip: the record's memory as the controller's flash array.
struct KeyRig : Rig {
  FlashArray flash;
  FlashArray main{MAIN, 0x10000};  // AT32F421 main flash, next to its system memory
  KeyChip chip;

  KeyRig(const std::string& nn, uint32_t base, uint32_t ctl, uint32_t page)
      : Rig(nn, base), flash(img.record.adr, img.record.size), chip(ctl, flash, page) {}
  // Kept out of the constructor so that a factory can set the erase unit, the mass-erase target
  // and register values first.
  void attach() { chip.attach(emu); }
  std::string outcome() { return trace + digest(flash.mem) + digest(main.mem); }
  // True if the chip logged at least one write to this address.
  bool wrote(uint32_t adr) const { return !chip.writes_to(adr).empty(); }
};

// The rig lives on the heap and only the pointer is handed back, so the flash and chip inside keep
// their addresses.
std::unique_ptr<KeyRig> gd32(uint32_t base) {
  auto r = std::make_unique<KeyRig>("34", base, FMC, 0x400);
  r->attach();
  return r;
}

std::unique_ptr<KeyRig> at32(uint32_t base, uint32_t mode) {
  auto r = std::make_unique<KeyRig>("29", base, FMC, 0x400);
  r->chip.erase_unit = {SYSMEM, 0x1000};  // the area erases as one page
  // The controller's mass erase acts on main flash here, not on the system memory in the record.
  r->chip.mass = &r->main;
  // Set before Init runs, as the image chooses its erase behaviour from this register.
  r->chip.regs[SYSMEM_MODE] = mode;
  r->attach();
  return r;
}

std::unique_ptr<KeyRig> apm32(uint32_t base) {
  auto r = std::make_unique<KeyRig>("36", base, APM_FMC, 0x400);
  r->attach();
  return r;
}

// Watchdog guard: applied only when the option bytes started the watchdog.
void expect_guard(KeyRig& r, bool hardware) {
  EXPECT_EQ(r.wrote(KeyChip::WDG_KEY), hardware);
  if (hardware) {
    EXPECT_EQ(r.chip.wdg.pr, 6u);
    // 0xFFF is the largest value a 12-bit reload register can hold.
    EXPECT_EQ(r.chip.wdg.rlr, 0xFFFu);
  }
}

// Checks for side effects that the return codes do not show, such as writes while locked or wrong
// keys.
void expect_clean(KeyRig& r) {
  EXPECT_EQ(r.chip.stray_writes, 0u);
  EXPECT_EQ(r.chip.locked_writes, 0u);
  EXPECT_EQ(r.chip.key_faults, 0u);
  EXPECT_EQ(r.flash.bad_access, 0u);
  EXPECT_FALSE(r.chip.wdg.expired);
}

TEST(Gd32e230, ProgramsPagesAndReadsBack) {
  at_both_bases([](uint32_t base) {
    auto r = gd32(base);
    // Has to come before Init, which decides there whether to set up the watchdog.
    r->chip.hardware_watchdog(true);
    EXPECT_EQ(r->call("Init", 0x08000000, 8000000, 2), 0u);
    EXPECT_EQ(r->chip.reg(FMC), 0x8000u);
    EXPECT_FALSE(r->chip.locked());
    expect_guard(*r, true);
    auto data = pattern(0x400, 1);
    // The last 1 KB page of the 64 KB array, at offset 0xFC00.
    EXPECT_EQ(r->call("ProgramPage", 0x0800FC00, 0x400, r->put(data)), 0u);
    // 0x400 bytes are 512 halfwords.
    std::printf("figure flashalgo_34_insn_per_halfword = %.1f insn\n", r->last_insns / 512.0);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), r->flash.mem.begin() + 0xFC00));
    // The rest of the array must stay erased, which catches a wrong address step.
    EXPECT_TRUE(r->flash.all(0x08000000, 0xFC00, 0xFF));
    EXPECT_EQ(r->call("UnInit", 2), 0u);
    EXPECT_TRUE(r->chip.locked());
    expect_clean(*r);
    return r->outcome();
  });
}

TEST(Gd32e230, ThirteenBytesWriteSixteenAndPadTheBuffer) {
  at_both_bases([](uint32_t base) {
    auto r = gd32(base);
    EXPECT_EQ(r->call("Init", 0x08000000, 0, 2), 0u);
    auto data = pattern(16, 2);
    uint32_t buf = r->put(data);
    // 13 bytes are rounded up to 16. The image writes the three 0xFF fill bytes into the caller's
    // buffer, so bytes 13 to 15 of the pattern are lost there.
    EXPECT_EQ(r->call("ProgramPage", 0x08000400, 13, buf), 0u);
    std::vector<uint8_t> want(data.begin(), data.begin() + 13);
    want.resize(16, 0xFF);
    EXPECT_EQ(r->emu.read_mem(buf, 16), want);
    EXPECT_EQ(std::vector<uint8_t>(r->flash.mem.begin() + 0x400, r->flash.mem.begin() + 0x410), want);
    EXPECT_TRUE(r->flash.all(0x08000410, 0x10, 0xFF));
    // Beyond the controller's 128 KB window nothing is written.
    EXPECT_EQ(r->call("ProgramPage", 0x08020000, 16, buf), 0u);
    expect_clean(*r);
    return r->outcome();
  });
}

TEST(Gd32e230, ErasesSectorAndChipFeedingTheWatchdog) {
  at_both_bases([](uint32_t base) {
    auto r = gd32(base);
    r->chip.hardware_watchdog(true);
    r->flash.fill(0x00);
    EXPECT_EQ(r->call("Init", 0x08000000, 0, 1), 0u);
    // An address inside the page goes to the controller as given, and the page from 0x08000C00 to
    // 0x08000FFF is erased.
    EXPECT_EQ(r->call("EraseSector", 0x08000C10), 0u);
    EXPECT_EQ(r->chip.page_erases, std::vector<uint32_t>{0x08000C10});
    EXPECT_TRUE(r->flash.all(0x08000C00, 0x400, 0xFF));
    // The neighbours on both sides keep their zeros.
    EXPECT_TRUE(r->flash.all(0x08000000, 0xC00, 0x00));
    EXPECT_TRUE(r->flash.all(0x08001000, 0xF000, 0x00));
    EXPECT_EQ(r->call("EraseChip"), 0u);
    EXPECT_EQ(r->chip.mass_erases, 1u);
    EXPECT_TRUE(r->flash.all(0x08000000, 0x10000, 0xFF));
    // The busy loops of both erases have to feed the watchdog, as an erase can outlast its period.
    EXPECT_EQ(r->chip.wdg.unfed_turns, 0u);
    expect_clean(*r);
    return r->outcome();
  });
}

TEST(Gd32e230, ErrorBitsGiveOneAndAreCleared) {
  at_both_bases([](uint32_t base) {
    auto r = gd32(base);
    r->chip.protected_pages = {0x08000800};
    EXPECT_EQ(r->call("Init", 0x08000000, 0, 2), 0u);
    // No hardware watchdog was set up here, so its registers must be left alone.
    expect_guard(*r, false);
    uint32_t buf = r->put(pattern(0x400, 3));
    EXPECT_EQ(r->call("ProgramPage", 0x08000800, 0x400, buf), 1u);
    // 0x14 covers two error bits, 0x04 and 0x10; the image must clear them before returning.
    EXPECT_EQ(r->chip.sr() & 0x14, 0u);
    EXPECT_EQ(r->call("EraseSector", 0x08000800), 1u);
    EXPECT_EQ(r->chip.sr() & 0x14, 0u);
    // The stale error of a refused erase does not fail the next page.
    EXPECT_EQ(r->call("ProgramPage", 0x08000C00, 0x400, buf), 0u);
    // Programming over data that is not erased.
    EXPECT_EQ(r->call("ProgramPage", 0x08000C00, 8, buf + 8), 1u);
    EXPECT_EQ(r->chip.sr() & 0x14, 0u);
    return r->outcome();
  });
}

TEST(Gd32e230, BusyThatNeverClearsKeepsWaiting) {
  auto r = gd32(kBases[1]);
  EXPECT_EQ(r->call("Init", 0x08000000, 0, 1), 0u);
  // Set once Init has returned, so only the erase waits for ever.
  r->chip.busy.stuck = true;
  r->call_hangs("EraseSector", 0x08000000);
}

TEST(At32f421Sysmem, InitSetsClockAndDebugAndUnInitUndoesThem) {
  at_both_bases([](uint32_t base) {
    auto r = at32(base, 1);
    r->chip.regs[RCC_CFG] = 0x000000A5;
    r->chip.hardware_watchdog(true);
    EXPECT_EQ(r->call("Init", SYSMEM, 0, 2), 0u);
    // Init makes the three writes. The low four bits keep their 5 while the upper four go from A
    // to 0, then 8, then 0.
    EXPECT_EQ(r->chip.writes_to(RCC_CFG), (std::vector<uint32_t>{0x05, 0x85, 0x05}));
    // Only bit 12 is compared; UnInit must take it back.
    EXPECT_EQ(r->chip.reg(DBG) & (1u << 12), 1u << 12);
    expect_guard(*r, true);
    EXPECT_FALSE(r->chip.locked());
    EXPECT_EQ(r->call("UnInit", 2), 0u);
    EXPECT_EQ(r->chip.reg(DBG) & (1u << 12), 0u);
    EXPECT_TRUE(r->chip.locked());
    return r->outcome();
  });
}

TEST(At32f421Sysmem, ProgramsTheAreaAndReadsBack) {
  at_both_bases([](uint32_t base) {
    auto r = at32(base, 1);
    r->chip.hardware_watchdog(true);
    EXPECT_EQ(r->call("Init", SYSMEM, 0, 2), 0u);
    auto data = pattern(0x1000, 4);
    // Four pages of 0x400 bytes cover the 0x1000-byte area.
    for (uint32_t off = 0; off < 0x1000; off += 0x400) {
      EXPECT_EQ(r->call("ProgramPage", SYSMEM + off, 0x400,
                        r->put(std::vector<uint8_t>(data.begin() + off, data.begin() + off + 0x400))),
                0u);
    }
    // last_insns belongs to the last page alone, hence 512 halfwords.
    std::printf("figure flashalgo_29_insn_per_halfword = %.1f insn\n", r->last_insns / 512.0);
    EXPECT_EQ(r->flash.mem, data);
    EXPECT_EQ(r->chip.wdg.unfed_turns, 0u);
    expect_clean(*r);
    return r->outcome();
  });
}

TEST(At32f421Sysmem, OddSizeTakesOneMoreByteAndRamIsWrittenDirectly) {
  at_both_bases([](uint32_t base) {
    auto r = at32(base, 1);
    EXPECT_EQ(r->call("Init", SYSMEM, 0, 2), 0u);
    auto data = pattern(6, 5);
    // Five bytes become three halfwords, and the sixth byte comes from the buffer instead of being
    // filled with 0xFF. A caller must therefore have a readable byte after an odd tail.
    EXPECT_EQ(r->call("ProgramPage", SYSMEM + 0x10, 5, r->put(data)), 0u);
    EXPECT_EQ(std::vector<uint8_t>(r->flash.mem.begin() + 0x10, r->flash.mem.begin() + 0x16), data);
    EXPECT_EQ(r->chip.programmed, 3u);
    uint32_t ram = Emu::kRam + 0x1E000;
    // Opens these six bytes for the image's direct stores.
    r->emu.allow_ram(ram, 6);
    EXPECT_EQ(r->call("ProgramPage", ram, 6, r->emu.buffer()), 0u);
    EXPECT_EQ(r->emu.read_mem(ram, 6), data);
    // Still 3: the RAM copy bypasses the flash controller.
    EXPECT_EQ(r->chip.programmed, 3u);
    expect_clean(*r);
    return r->outcome();
  });
}

TEST(At32f421Sysmem, EraseSectorClearsTheOnePageWhateverTheAddress) {
  at_both_bases([](uint32_t base) {
    auto r = at32(base, 1);
    r->chip.hardware_watchdog(true);
    r->flash.fill(0);
    EXPECT_EQ(r->call("Init", SYSMEM, 0, 1), 0u);
    // A main-flash address still leads to an erase at SYSMEM, because the image ignores where in
    // flash the sector lies.
    EXPECT_EQ(r->call("EraseSector", 0x08001234), 0u);
    EXPECT_EQ(r->chip.page_erases, std::vector<uint32_t>{SYSMEM});
    EXPECT_TRUE(r->flash.all(SYSMEM, 0x1000, 0xFF));
    r->flash.fill(0);
    EXPECT_EQ(r->call("EraseSector", 0x20000000), 0u);  // RAM: nothing to erase
    EXPECT_EQ(r->chip.page_erases.size(), 1u);
    EXPECT_EQ(r->chip.wdg.unfed_turns, 0u);
    expect_clean(*r);
    return r->outcome();
  });
}

TEST(At32f421Sysmem, EraseChipFollowsTheSystemMemoryMode) {
  // Expected targets for each mode: 0 erases main flash, 1 erases the system memory area, and 0xD
  // erases neither.
  struct Case {
    uint32_t mode;
    bool main_erased, area_erased;
  };
  for (Case c : {Case{0x0, true, false}, Case{0x1, false, true}, Case{0xD, false, false}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    at_both_bases([&](uint32_t base) {
      auto r = at32(base, c.mode);
      // Both arrays start as zeros, so all-0xFF afterwards shows exactly which one was erased.
      r->flash.fill(0);
      r->main.fill(0);
      EXPECT_EQ(r->call("Init", SYSMEM, 0, 1), 0u);
      // The result is 0 in mode 0xD as well, although nothing is erased.
      EXPECT_EQ(r->call("EraseChip"), 0u);
      EXPECT_EQ(r->main.all(MAIN, 0x10000, 0xFF), c.main_erased);
      EXPECT_EQ(r->flash.all(SYSMEM, 0x1000, 0xFF), c.area_erased);
      if (c.mode == 0xD) {
        EXPECT_EQ(r->call("EraseSector", SYSMEM), 0u);  // protected area: left alone
        EXPECT_TRUE(r->chip.page_erases.empty());
      }
      expect_clean(*r);
      return r->outcome();
    });
  }
}

TEST(At32f421Sysmem, ErrorBitsGiveOneAndAreCleared) {
  at_both_bases([](uint32_t base) {
    auto r = at32(base, 1);
    r->chip.protected_pages = {SYSMEM};
    EXPECT_EQ(r->call("Init", SYSMEM, 0, 2), 0u);
    EXPECT_EQ(r->call("ProgramPage", SYSMEM, 0x400, r->put(pattern(0x400, 6))), 1u);
    EXPECT_EQ(r->chip.sr() & 0x14, 0u);
    // The address is in the middle of the area, yet the protected page at SYSMEM is hit, since the
    // whole area is one erase page.
    EXPECT_EQ(r->call("EraseSector", SYSMEM + 0x800), 1u);
    EXPECT_EQ(r->chip.sr() & 0x14, 0u);
    return r->outcome();
  });
}

TEST(At32f421Sysmem, BusyThatNeverClearsKeepsWaiting) {
  auto r = at32(kBases[0], 1);
  EXPECT_EQ(r->call("Init", SYSMEM, 0, 2), 0u);
  // Here the wait is in programming: a single halfword is enough to hang.
  r->chip.busy.stuck = true;
  r->call_hangs("ProgramPage", SYSMEM, 2, r->put({1, 2}));
}

TEST(Apm32f0, ProgramsErasesAndLocks) {
  at_both_bases([](uint32_t base) {
    auto r = apm32(base);
    EXPECT_EQ(r->call("Init", 0, 0, 2), 0u);
    EXPECT_FALSE(r->chip.locked());
    auto data = pattern(0x400, 7);
    // Addresses start at 0 for this image, and 0x7C00 is the last page of the 32 KB array.
    EXPECT_EQ(r->call("ProgramPage", 0x7C00, 0x400, r->put(data)), 0u);
    std::printf("figure flashalgo_36_insn_per_halfword = %.1f insn\n", r->last_insns / 512.0);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), r->flash.mem.begin() + 0x7C00));
    EXPECT_EQ(r->call("ProgramPage", 0x0400, 3, r->put(data)), 0u);  // odd: 4 bytes
    EXPECT_EQ(r->chip.programmed, 512u + 2u);
    // Two bytes into the page; the erase still covers it from its start.
    EXPECT_EQ(r->call("EraseSector", 0x7C02), 0u);
    EXPECT_TRUE(r->flash.all(0x7C00, 0x400, 0xFF));
    // The four bytes programmed on the other page must survive.
    EXPECT_FALSE(r->flash.all(0x0400, 4, 0xFF));
    EXPECT_EQ(r->call("EraseChip"), 0u);
    EXPECT_TRUE(r->flash.all(0, 0x8000, 0xFF));
    EXPECT_EQ(r->call("UnInit", 2), 0u);
    EXPECT_TRUE(r->chip.locked());
    EXPECT_TRUE(r->chip.log.empty()) << "no watchdog, clock or debug register is touched";
    expect_clean(*r);
    return r->outcome();
  });
}

TEST(Apm32f0, BlankCheckComparesHalfwordsWithThePattern) {
  at_both_bases([](uint32_t base) {
    auto r = apm32(base);
    EXPECT_EQ(r->call("Init", 0, 0, 3), 0u);
    EXPECT_EQ(r->call("BlankCheck", 0x1000, 0x400, 0xFF), 0u);
    EXPECT_EQ(r->call("BlankCheck", 0x1000, 0x400, 0x00), 1u);
    // The last byte of the 0x400-byte range. The shorter 0x3FE check below ends at 0x13FD and
    // passes again.
    r->flash.at(0x13FF) = 0xFE;
    EXPECT_EQ(r->call("BlankCheck", 0x1000, 0x400, 0xFF), 1u);
    EXPECT_EQ(r->call("BlankCheck", 0x1000, 0x3FE, 0xFF), 0u);
    // Any fill byte can be the pattern; the halfword to match is then 0x3C3C.
    r->flash.fill(0x3C);
    EXPECT_EQ(r->call("BlankCheck", 0, 0x8000, 0x3C), 0u);
    return r->outcome();
  });
}

TEST(Apm32f0, ErrorBitsGiveOneAndAreCleared) {
  at_both_bases([](uint32_t base) {
    auto r = apm32(base);
    r->chip.protected_pages = {0x0800};
    EXPECT_EQ(r->call("Init", 0, 0, 2), 0u);
    EXPECT_EQ(r->call("ProgramPage", 0x0800, 0x400, r->put(pattern(0x400, 8))), 1u);
    EXPECT_EQ(r->chip.sr() & 0x14, 0u);
    EXPECT_EQ(r->call("EraseSector", 0x0800), 1u);
    EXPECT_EQ(r->chip.sr() & 0x14, 0u);
    // An unprotected page erases normally after two failures, so no error state is carried over.
    EXPECT_EQ(r->call("EraseSector", 0x0C00), 0u);
    return r->outcome();
  });
}

TEST(Apm32f0, BusyThatNeverClearsKeepsWaiting) {
  auto r = apm32(kBases[1]);
  EXPECT_EQ(r->call("Init", 0, 0, 1), 0u);
  // The mass erase has its own wait to test, apart from the page erase used elsewhere.
  r->chip.busy.stuck = true;
  r->call_hangs("EraseChip");
}

}  // namespace
