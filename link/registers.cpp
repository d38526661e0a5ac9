/*
 * Checks the register table while compiling and looks up entries in it at run time. The lookups
 * rely on what the checks prove: ascending addresses and spans that do not overlap, so at most one
 * entry can hold an address. The block checks tie the constants in the header to the table, and a
 * table edit that breaks a block stops the build.
 */
#include "registers.h"

#include <algorithm>
#include <iterator>

namespace korvato {
namespace {

constexpr bool SortedWithoutOverlap() {
  for (size_t i = 0; i < std::size(kRegisterTable); ++i) {
    if (kRegisterTable[i].count == 0) return false;
    // Added in 32 bits, so a span that ends at the top of the address range does not wrap to a
    // small number.
    if (i && uint32_t(kRegisterTable[i - 1].address) + kRegisterTable[i - 1].count > kRegisterTable[i].address)
      return false;
  }
  return true;
}

constexpr bool NamesUnique() {
  for (size_t i = 0; i < std::size(kRegisterTable); ++i)
    for (size_t j = i + 1; j < std::size(kRegisterTable); ++j)
      if (kRegisterTable[i].name == kRegisterTable[j].name) return false;
  return true;
}

// The block is the table's registers from its start, one after the other,
// all of the same access.
constexpr bool Covers(RegisterBlock block, RegisterAccess access) {
  // `at` is the next address that must begin an entry. For a block of 3 from 100, entries 100 (2
  // registers) and 102 (1) move it to 102, then 103, the end. A gap, or a start inside an entry,
  // meets a wrong address and fails; an entry reaching past the end leaves `at` beyond it.
  uint32_t at = block.start;
  const uint32_t end = uint32_t(block.start) + block.count;
  for (const RegisterEntry& r : kRegisterTable) {
    if (r.address < at || at == end) continue;
    if (r.address != at || r.access != access) return false;
    at += r.count;
  }
  return at == end;
}

static_assert(SortedWithoutOverlap(), "register_table.inc: addresses ascend and no two registers overlap");
static_assert(NamesUnique(), "register_table.inc: every name once");
static_assert(Covers(kMeasurementBlock, RegisterAccess::ReadOnly));
static_assert(Covers(kRawAdcBlock, RegisterAccess::ReadOnly));
static_assert(Covers(kWaveformBlock, RegisterAccess::ReadWrite));
static_assert(Covers(kAcquisitionBlock, RegisterAccess::ReadWrite));
static_assert(Covers(kClockBlock, RegisterAccess::ReadWrite));
static_assert(Covers(kCalibrationBlock, RegisterAccess::ReadWrite));
static_assert(Covers(kNetworkBlock, RegisterAccess::ReadWrite));
// The identity block mixes access kinds, so its first 11 registers (21 less the network block's
// 10) are checked apart as read-only.
static_assert(Covers({NET_CPU_ID, kIdentityBlock.count - kNetworkBlock.count}, RegisterAccess::ReadOnly));
static_assert(Covers({GPIO_DIR_D0, kGpioLines}, RegisterAccess::ReadWrite));
static_assert(Covers({CH1_WAVE_PAGE, kWavePageWindow}, RegisterAccess::Page));
static_assert(Covers({CH2_WAVE_PAGE, kWavePageWindow}, RegisterAccess::Page));

}  // namespace

const RegisterEntry* RegisterStartingAt(uint16_t address) {
  const RegisterEntry* r = RegisterHolding(address);
  // An address inside a longer entry is held but not started: with two registers from 100, 101
  // gives null.
  return r && r->address == address ? r : nullptr;
}

const RegisterEntry* RegisterHolding(uint16_t address) {
  const auto* end = std::end(kRegisterTable);
  // Finds the first entry beyond the address, so the one before it is the only candidate. With two
  // registers from 100, 101 is held, but 102 is not unless another entry begins there.
  const auto* after = std::upper_bound(std::begin(kRegisterTable), end, address,
                                       [](uint16_t a, const RegisterEntry& r) { return a < r.address; });
  if (after == std::begin(kRegisterTable)) return nullptr;
  const RegisterEntry* r = std::prev(after);
  return uint32_t(address) < uint32_t(r->address) + r->count ? r : nullptr;
}

}  // namespace korvato
