/*
 * Models the flash controller and its watchdog by reacting to the bus accesses of the emulated
 * code. Register writes arrive in KeyChip::write(), which unlocks, clears errors or calls start()
 * for an erase; stores into an array reach program() through the on_write callback that attach()
 * installs. Time is counted in status reads: each one advances both the busy flag and the
 * watchdog. Broken rules do not stop the run but end up in counters or error bits for the test to
 * inspect. `mass` and `extra` must be set before attach(), which collects the arrays.
 */
#include "keychip.h"

void Watchdog::feed() {
  feeds++;
  since_feed = 0;
  fed = true;
}

void Watchdog::key(uint32_t v) {
  if (v == 0xAAAA) {
    feed();
  } else if (v == 0x5555) {
    access = true;
  } else if (v == 0xCCCC) {
    running = true;
  }
}

// A turn is unfed when the previous read said busy and no feed came since. Reads of busy, busy,
// clear without a feed count two.
void Watchdog::poll(bool busy) {
  if (last_busy && !fed) unfed_turns++;
  last_busy = busy;
  fed = false;
  // With the defaults pr = 0 and rlr = 0xFFF the limit is 16, so the 17th read without a feed
  // expires it. `expired` then stays set.
  if (running && ++since_feed > limit()) expired = true;
}

// Accesses outside the array, such as those in the rest of a mapped page, read as 0 and are
// counted.
uint32_t FlashArray::read(uint32_t adr, unsigned size) {
  if (!contains(adr, size)) {
    bad_access++;
    return 0;
  }
  uint32_t v = 0;
  for (unsigned i = 0; i < size; i++) v |= uint32_t(at(adr + i)) << (8 * i);
  return v;
}

void FlashArray::write(uint32_t adr, unsigned size, uint32_t value) {
  if (!contains(adr, size) || !on_write) {
    bad_access++;
    return;
  }
  on_write(adr, size, value);
}

// The caller keeps the range inside the array; n = 0 gives true.
bool FlashArray::all(uint32_t a, uint32_t n, uint8_t v) const {
  for (uint32_t i = 0; i < n; i++)
    if (mem[a - start + i] != v) return false;
  return true;
}

KeyChip::KeyChip(uint32_t ctl, FlashArray& flash, uint32_t page) : ctl_(ctl), flash_(flash), page_(page) {
  hardware_watchdog(false);
}

// The option register must agree with the watchdog state: bit 2 clear goes with one that already
// runs.
void KeyChip::hardware_watchdog(bool on) {
  regs[OPT_STATUS] = on ? 0x0 : 0x4;
  wdg.running = on;
}

void KeyChip::attach(Emu& emu) {
  emu.map(0x40000000, 0x30000, this);
  emu.map(0xE0042000, 0x1000, this);
  arrays_ = {&flash_};
  // Mapping the same array twice would make Emu::map() throw.
  if (mass && mass != &flash_) arrays_.push_back(mass);
  arrays_.insert(arrays_.end(), extra.begin(), extra.end());
  for (FlashArray* a : arrays_) {
    a->on_write = [this](uint32_t adr, unsigned size, uint32_t v) { program(adr, size, v); };
    emu.map(a->start, uint32_t(a->mem.size()), a);
  }
}

uint32_t KeyChip::read(uint32_t adr, unsigned size) {
  // Reading status has side effects: one busy poll and one watchdog turn per read.
  if (adr == ctl_ + 0x0C) {
    bool b = busy.poll();
    wdg.poll(b);
    return sr_ | (b ? SR_BSY : 0);
  }
  if (adr == ctl_ + 0x10) return cr_;
  if (adr == ctl_ + 0x14) return ar_;
  if (adr == ctl_ + 0x04) return 0;
  if (adr == 0x40003004) return wdg.pr;
  if (adr == 0x40003008) return wdg.rlr;
  return regs[adr];
}

void KeyChip::write(uint32_t adr, unsigned size, uint32_t v) {
  if (adr == ctl_ + 0x04) {
    if (key_state_ == 0 && v == 0x45670123) {
      key_state_ = 1;
    } else if (key_state_ == 1 && v == 0xCDEF89AB) {
      key_state_ = 0;
      cr_ &= ~CR_LOCK;
    } else {
      // A wrong word also discards a correct first one, so the sequence has to start again.
      key_state_ = 0;
      key_faults++;
    }
    return;
  }
  if (adr == ctl_ + 0x0C) {
    sr_ &= ~(v & (SR_PGERR | SR_WRPERR | 0x20));
    return;
  }
  if (adr == ctl_ + 0x10) {
    if (locked()) {
      locked_writes++;
      return;
    }
    // The start bit is not kept, so control never reads back with it set. cr_ must be stored first
    // because start() picks the operation from it.
    cr_ = v & ~CR_STRT;
    if (v & CR_STRT) start();
    return;
  }
  if (adr == ctl_ + 0x14) {
    ar_ = v;
    return;
  }
  if (adr == WDG_KEY) {
    wdg.key(v);
    // Feeds stay out of the log, so its contents do not depend on how often the code polled.
    if (v != 0xAAAA) log.emplace_back(adr, v);
    return;
  }
  if (adr == 0x40003004 || adr == 0x40003008) {
    if (wdg.access) (adr == 0x40003004 ? wdg.pr : wdg.rlr) = v;
    log.emplace_back(adr, v);
    return;
  }
  PlainRegs::write(adr, size, v);
}

void KeyChip::start() {
  // The controller goes busy even when the erase is refused below.
  busy.start(erase_busy);
  if (cr_ & CR_PER) {
    page_erases.push_back(ar_);
    // Any address inside a page selects it: with 0x400-byte pages, 0x08000C10 gives 0x08000C00.
    // The mask needs a power-of-two page size.
    uint32_t lo = ar_ & ~(page_ - 1), n = page_;
    if (erase_unit.second && ar_ >= erase_unit.first && ar_ < erase_unit.first + erase_unit.second) {
      lo = erase_unit.first;
      n = erase_unit.second;
    }
    if (!flash_.contains(lo, n)) {
      stray_writes++;
    } else if (is_protected(lo)) {
      sr_ |= SR_WRPERR;
    } else {
      for (uint32_t i = 0; i < n; i++) flash_.at(lo + i) = 0xFF;
    }
  } else if (cr_ & CR_MER) {
    mass_erases++;
    FlashArray& m = mass ? *mass : flash_;
    // One protected page blocks a mass erase of the main flash; a separate `mass` array is not
    // affected.
    if (!protected_pages.empty() && &m == &flash_)
      sr_ |= SR_WRPERR;
    else
      m.fill(0xFF);
  }
}

// Programming needs the unlocked controller with the program bit set and can
// only clear bits of an erased cell; anything else leaves the cell alone.
void KeyChip::program(uint32_t adr, unsigned size, uint32_t v) {
  if (locked() || !(cr_ & CR_PG) || size == 1 || (adr & (size - 1))) {
    stray_writes++;
    return;
  }
  FlashArray* a = array_at(adr, size);
  busy.start(prog_busy);
  if (a == &flash_ && is_protected(adr)) {
    sr_ |= SR_WRPERR;
    return;
  }
  // A word is handled as two independent halfwords, low one first, so one may fail while the other
  // is programmed.
  for (unsigned h = 0; h < size; h += 2) {
    uint32_t cell = a->at(adr + h) | (a->at(adr + h + 1) << 8);
    uint32_t want = (v >> (8 * h)) & 0xFFFF;
    // Over a cell holding 0x1234, 0x1200 is refused although it only clears bits; 0x0000 is
    // accepted over anything.
    if (cell != 0xFFFF && want != 0) {
      sr_ |= SR_PGERR;
      continue;
    }
    a->at(adr + h) = want & 0xFF;
    a->at(adr + h + 1) = want >> 8;
    programmed++;
  }
}

FlashArray* KeyChip::array_at(uint32_t adr, unsigned size) {
  for (FlashArray* a : arrays_)
    if (a->contains(adr, size)) return a;
  return &flash_;  // the array's own bus decoding already rejected it
}

std::vector<uint32_t> PlainRegs::writes_to(uint32_t adr) const {
  std::vector<uint32_t> v;
  for (auto& w : log)
    if (w.first == adr) v.push_back(w.second);
  return v;
}
