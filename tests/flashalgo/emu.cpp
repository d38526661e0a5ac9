/*
 * Runs flash-algorithm entries on an emulated Cortex-M core and reports how each call ended. The
 * constructor fixes the RAM layout and installs the instruction and store hooks; map(), map_rom()
 * and on_exec() add devices, code and callbacks that must be in place before an entry needs them.
 * call() then loads the argument registers, runs until the trap word below the image, and turns
 * the counters bumped by the hooks into a CallResult. Memory and registers persist between calls,
 * and only "Init" loads sp and r9, so it has to be the first entry run.
 */
#include "emu.h"

#include <cstdio>
#include <stdexcept>

namespace {

void check(uc_err e, const char* what) {
  if (e != UC_ERR_OK) throw std::runtime_error(std::string(what) + ": " + uc_strerror(e));
}

constexpr uint32_t kPage = 0x1000;
constexpr uint32_t kTrapWord = 0xE7FEBE00;  // bkpt #0; b .

}  // namespace

std::string image_path(const std::string& nn) { return std::string(FLASHALGO_DIR) + "/flashalgo-" + nn + ".FLM"; }

Emu::Emu(const AlgoImage& img, uint32_t base, bool thumb1) : img_(img), base_(base), thumb1_(thumb1) {
  check(uc_open(UC_ARCH_ARM, static_cast<uc_mode>(UC_MODE_THUMB | UC_MODE_MCLASS), &uc_), "uc_open");
  check(uc_ctl_set_cpu_model(uc_, thumb1 ? UC_CPU_ARM_CORTEX_M0 : UC_CPU_ARM_CORTEX_M4), "cpu model");
  check(uc_mem_map(uc_, kRam, kRamSize, UC_PROT_ALL), "RAM");
  // RAM that nobody initialised is not zero; the image's zeroed part is.
  write_mem(kRam, std::vector<uint8_t>(kRamSize, 0xA5));
  // Lowest byte first: 00 BE FE E7, so the halfword at base - 4 is the bkpt.
  write_mem(base - 4, {kTrapWord & 0xFF, (kTrapWord >> 8) & 0xFF, (kTrapWord >> 16) & 0xFF, kTrapWord >> 24});
  write_mem(base, img.load);
  write_mem(base + img.load.size(), std::vector<uint8_t>(img.zero_size, 0));
  // Code, data and zeroed part together may take at most 0x1000 bytes; one byte more would be
  // overwritten by test data.
  if (base + img.load.size() + img.zero_size > buffer()) throw std::runtime_error("image overlaps the buffer");
  // The stack grows down from the trap word, so the first push lands below it. For base 0x20000804
  // the stack is 0x20000000 to 0x20000800, which just fits above the start of RAM.
  sp0_ = base - 4;
  sb0_ = base + img.data_start;
  // A begin address above the end address makes Unicorn call the hook for every instruction.
  check(uc_hook_add(uc_, &hook_, UC_HOOK_CODE, reinterpret_cast<void*>(&Emu::count_insn), this, 1, 0), "hook");
  uc_hook h;
  check(uc_hook_add(uc_, &h, UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(&Emu::ram_write), this, kRam,
                    kRam + kRamSize - 1),
        "write hook");
  // Half-open ranges. The four bytes of the trap word belong to none of them, so a store there
  // counts as stray.
  allowed_ = {{sp0_ - kStackSize, sp0_},
              {base, base + uint32_t(img.load.size()) + img.zero_size},
              {buffer(), buffer() + kBufferSize}};
}

// Counts a store unless it lies wholly inside one allowed range; the store itself still takes
// effect.
bool Emu::ram_write(uc_engine*, uc_mem_type, uint64_t adr, int size, int64_t, void* user) {
  auto* e = static_cast<Emu*>(user);
  for (auto& r : e->allowed_)
    if (adr >= r.first && adr + size <= r.second) return true;
  e->stray_ram_++;
  return true;
}

// Maps a single 4 KiB page, so `code` has to end within the page that holds `adr`. A second
// routine in the same page fails, because Unicorn refuses overlapping maps.
void Emu::map_rom(uint32_t adr, const std::vector<uint8_t>& code) {
  check(uc_mem_map(uc_, adr & ~(kPage - 1), kPage, UC_PROT_ALL), "rom map");
  write_mem(adr, code);
}

void Emu::on_exec(uint32_t adr, std::function<void()> fn) {
  // The hook keeps a raw pointer to the function object; the heap allocation keeps it valid when
  // the vector grows.
  exec_fns_.push_back(std::make_unique<std::function<void()>>(std::move(fn)));
  uc_hook h;
  check(uc_hook_add(uc_, &h, UC_HOOK_CODE, reinterpret_cast<void*>(&Emu::exec_hook), exec_fns_.back().get(), adr, adr),
        "exec hook");
}

void Emu::exec_hook(uc_engine*, uint64_t, uint32_t, void* user) { (*static_cast<std::function<void()>*>(user))(); }

uint32_t Emu::reg(int r) {
  uint32_t v = 0;
  uc_reg_read(uc_, r, &v);
  return v;
}

void Emu::set_reg(int r, uint32_t v) { uc_reg_write(uc_, r, &v); }

// Closes the engine before the members go, so the pointers its hooks hold stay valid to the end.
Emu::~Emu() { uc_close(uc_); }

// Widens the range to whole 4 KiB pages: 0x18 bytes at 0x20400 become 0x20000 to 0x21000. The
// device therefore also sees accesses outside its own range and has to handle them. `dev` is
// borrowed and must live as long as code runs.
void Emu::map(uint32_t adr, uint32_t size, BusDevice* dev) {
  uint32_t start = adr & ~(kPage - 1);
  uint32_t end = (adr + size + kPage - 1) & ~(kPage - 1);
  regions_.push_back(std::make_unique<Region>(Region{this, start, dev}));
  check(uc_mmio_map(uc_, start, end - start, &Emu::mmio_read, regions_.back().get(), &Emu::mmio_write,
                    regions_.back().get()),
        "mmio map");
}

uint64_t Emu::mmio_read(uc_engine*, uint64_t off, unsigned size, void* user) {
  auto* r = static_cast<Region*>(user);
  // Unicorn passes an offset from the mapped start; devices expect absolute addresses.
  return r->dev->read(r->start + static_cast<uint32_t>(off), size);
}

void Emu::mmio_write(uc_engine*, uint64_t off, unsigned size, uint64_t value, void* user) {
  auto* r = static_cast<Region*>(user);
  r->dev->write(r->start + static_cast<uint32_t>(off), size, static_cast<uint32_t>(value));
}

void Emu::count_insn(uc_engine* uc, uint64_t adr, uint32_t size, void* user) {
  auto* e = static_cast<Emu*>(user);
  e->insns_++;
  // Only the first offender is recorded, as beyond_v6m_ doubles as the "already found" flag.
  if (e->thumb1_ && size == 4 && !e->beyond_v6m_) {
    uint16_t hw[2];
    uc_mem_read(uc, adr, hw, sizeof hw);
    // The only 32-bit instructions of v6-M: BL, MSR, MRS and the barriers.
    bool bl = (hw[0] & 0xF800) == 0xF000 && (hw[1] & 0xD000) == 0xD000;
    bool msr = (hw[0] & 0xFFF0) == 0xF380 && (hw[1] & 0xFF00) == 0x8800;
    bool mrs = hw[0] == 0xF3EF && (hw[1] & 0xF000) == 0x8000;
    // DSB, DMB and ISB, in this order.
    bool barrier =
        hw[0] == 0xF3BF && ((hw[1] & 0xFFF0) == 0x8F40 || (hw[1] & 0xFFF0) == 0x8F50 || (hw[1] & 0xFFF0) == 0x8F60);
    if (!bl && !msr && !mrs && !barrier) {
      e->beyond_v6m_ = uint32_t(adr);
      // Stopping this way still ends uc_emu_start without an error, so call() has to look at
      // beyond_v6m_ itself.
      uc_emu_stop(uc);
    }
  }
}

void Emu::write_mem(uint32_t adr, const std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) check(uc_mem_write(uc_, adr, bytes.data(), bytes.size()), "mem write");
}

std::vector<uint8_t> Emu::read_mem(uint32_t adr, uint32_t size) {
  std::vector<uint8_t> out(size);
  check(uc_mem_read(uc_, adr, out.data(), size), "mem read");
  return out;
}

CallResult Emu::call(const std::string& fn, uint32_t a0, uint32_t a1, uint32_t a2, uint64_t budget) {
  uint32_t entry = base_ + img_.entry(fn);  // Thumb bit included
  uint32_t trap = base_ - 4;
  // Bit 0 keeps the core in Thumb state when the entry returns through lr.
  uint32_t lr = trap | 1;
  uc_reg_write(uc_, UC_ARM_REG_R0, &a0);
  uc_reg_write(uc_, UC_ARM_REG_R1, &a1);
  uc_reg_write(uc_, UC_ARM_REG_R2, &a2);
  uc_reg_write(uc_, UC_ARM_REG_LR, &lr);
  // Later entries run with whatever sp and r9 the previous one left, which is what `preserved`
  // checks.
  if (fn == "Init") {
    uc_reg_write(uc_, UC_ARM_REG_SP, &sp0_);
    uc_reg_write(uc_, UC_ARM_REG_R9, &sb0_);
  }
  insns_ = 0;
  beyond_v6m_ = 0;
  stray_ram_ = 0;
  // Ends before the instruction at `trap` executes, on a fault, or after `budget` instructions. A
  // spent budget is no error: it shows as returned == false with an empty error text.
  uc_err e = uc_emu_start(uc_, entry, trap, 0, budget);
  CallResult r;
  uint32_t pc, sp, r9;
  uc_reg_read(uc_, UC_ARM_REG_PC, &pc);
  uc_reg_read(uc_, UC_ARM_REG_SP, &sp);
  uc_reg_read(uc_, UC_ARM_REG_R9, &r9);
  uc_reg_read(uc_, UC_ARM_REG_R0, &r.r0);
  r.insns = insns_;
  r.stray_ram_writes = stray_ram_;
  r.returned = e == UC_ERR_OK && (pc & ~1u) == trap;
  r.preserved = sp == sp0_ && r9 == sb0_;
  if (e != UC_ERR_OK) r.error = uc_strerror(e);
  if (beyond_v6m_) {
    r.returned = false;
    char at[64];
    std::snprintf(at, sizeof at, "32-bit Thumb-2 instruction at image offset 0x%x", beyond_v6m_ - base_);
    r.error = at;
  }
  return r;
}
