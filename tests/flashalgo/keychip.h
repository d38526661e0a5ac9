// Model of a microcontroller with a key-unlocked flash controller: the
// controller register block (key with its two-word unlock, status with a busy
// bit that clears after a few reads and write-one-to-clear error bits,
// control with program/erase/start/lock bits, address), the independent
// watchdog, plain registers for clocks, pins and debug control, and flash
// arrays that only change through the controller.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "emu.h"

struct Watchdog {
  bool running = false;  // started by hardware at reset
  bool access = false;   // 0x5555 opens prescaler and reload
  uint32_t pr = 0, rlr = 0xFFF;
  uint64_t feeds = 0, since_feed = 0;
  bool expired = false;
  // Busy-wait turns that polled again without feeding in between.
  uint64_t unfed_turns = 0;
  bool fed = true, last_busy = false;

  void key(uint32_t v);  // the STM32-style key register
  void feed();
  void poll(bool busy);  // one status read of a controller
  uint64_t limit() const { return (16ull << pr) * (rlr + 1) / 4096; }
};

// A busy flag that reads set for a number of polls after an operation
// starts, or for ever when `stuck`.
struct Busy {
  unsigned left = 0;
  bool stuck = false;
  void start(unsigned polls) { left = polls; }
  bool poll() {
    bool b = left > 0;
    if (b && !stuck) left--;
    return b;
  }
  bool active() const { return left > 0; }
};

struct FlashArray : BusDevice {
  uint32_t start;
  std::vector<uint8_t> mem;
  std::function<void(uint32_t adr, unsigned size, uint32_t value)> on_write;
  uint64_t bad_access = 0;

  FlashArray(uint32_t start_, uint32_t size) : start(start_), mem(size, 0xFF) {}
  bool contains(uint32_t a, uint32_t n = 1) const { return a >= start && a + n <= start + mem.size(); }
  uint8_t& at(uint32_t a) { return mem[a - start]; }
  uint32_t read(uint32_t adr, unsigned size) override;
  void write(uint32_t adr, unsigned size, uint32_t value) override;
  void fill(uint8_t v) { mem.assign(mem.size(), v); }
  bool all(uint32_t a, uint32_t n, uint8_t v) const;
};

// Registers with no behaviour of their own: they keep what is written, and
// every write is logged.
struct PlainRegs : BusDevice {
  std::map<uint32_t, uint32_t> regs;               // preset or last written values
  std::vector<std::pair<uint32_t, uint32_t>> log;  // writes, in order
  uint32_t reg(uint32_t a) { return regs[a]; }
  std::vector<uint32_t> writes_to(uint32_t adr) const;  // values, in order
  uint32_t read(uint32_t adr, unsigned) override { return regs[adr]; }
  void write(uint32_t adr, unsigned, uint32_t v) override {
    regs[adr] = v;
    log.emplace_back(adr, v);
  }
};

class KeyChip : public PlainRegs {
 public:
  static constexpr uint32_t SR_BSY = 1, SR_PGERR = 4, SR_WRPERR = 0x10;
  static constexpr uint32_t CR_PG = 1, CR_PER = 2, CR_MER = 4, CR_STRT = 0x40, CR_LOCK = 0x80;
  static constexpr uint32_t OPT_STATUS = 0x4002201C, WDG_KEY = 0x40003000;

  // `ctl`: register block of the controller; `flash`: the memory it programs,
  // erased in `page`-byte pages.
  KeyChip(uint32_t ctl, FlashArray& flash, uint32_t page);
  void attach(Emu& emu);  // maps peripherals and every flash array

  // What the test arranges (and `regs` of the plain registers).
  std::set<uint32_t> protected_pages;  // page addresses that refuse program/erase
  Busy busy;                           // `busy.stuck`: never clears
  unsigned prog_busy = 2, erase_busy = 24;
  void hardware_watchdog(bool on);
  // A page erase clears this range instead of one page (an area erased as a unit).
  std::pair<uint32_t, uint32_t> erase_unit{0, 0};
  FlashArray* mass = nullptr;      // what a mass erase clears (default: `flash`)
  std::vector<FlashArray*> extra;  // further arrays to map

  // What the test observes.
  Watchdog wdg;
  // `log` holds writes to plain and watchdog registers (no feeds).
  std::vector<uint32_t> page_erases;
  unsigned mass_erases = 0;
  uint64_t programmed = 0, stray_writes = 0, locked_writes = 0, key_faults = 0;
  bool locked() const { return cr_ & CR_LOCK; }
  uint32_t sr() const { return sr_; }

  uint32_t read(uint32_t adr, unsigned size) override;
  void write(uint32_t adr, unsigned size, uint32_t value) override;

 private:
  void start();
  void program(uint32_t adr, unsigned size, uint32_t value);
  bool is_protected(uint32_t a) const { return protected_pages.count(a & ~(page_ - 1)) != 0; }

  FlashArray* array_at(uint32_t adr, unsigned size);

  uint32_t ctl_;
  FlashArray& flash_;
  std::vector<FlashArray*> arrays_;
  uint32_t page_;
  uint32_t sr_ = 0, cr_ = CR_LOCK, ar_ = 0;
  int key_state_ = 0;
};
