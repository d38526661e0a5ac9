// Runs one flash-algorithm image in Unicorn as a probe's loader does: a
// breakpoint header just below the image, the stack below that, the image at
// a chosen base in target RAM, `lr` pointing at the breakpoint, `r9` holding
// the static base. Peripherals and flash arrays are models mapped as MMIO.
#pragma once
#include <unicorn/unicorn.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "elf_image.h"

// Something on the bus; addresses are absolute.
struct BusDevice {
  virtual ~BusDevice() = default;
  virtual uint32_t read(uint32_t adr, unsigned size) = 0;
  virtual void write(uint32_t adr, unsigned size, uint32_t value) = 0;
};

struct CallResult {
  bool returned = false;   // came back to the breakpoint
  bool preserved = false;  // sp and r9 as the loader left them
  uint32_t r0 = 0;
  uint64_t insns = 0;             // instructions executed by this call
  std::string error;              // emulator fault, if any
  uint64_t stray_ram_writes = 0;  // stores to RAM outside stack, image and buffer
};

class Emu {
 public:
  static constexpr uint32_t kRam = 0x20000000, kRamSize = 0x20000;
  static constexpr uint32_t kBufferOffset = 0x1000;  // buffer, from the image base
  static constexpr uint32_t kBufferSize = 0x1000;
  static constexpr uint32_t kStackSize = 0x800;    // below the breakpoint header
  static constexpr uint64_t kBudget = 20'000'000;  // instructions per call

  // `thumb1`: a Cortex-M0 target; any 32-bit instruction but BL is refused
  // (the emulator's M0 core would run Thumb-2 silently).
  Emu(const AlgoImage& img, uint32_t base, bool thumb1);
  ~Emu();
  Emu(const Emu&) = delete;
  Emu& operator=(const Emu&) = delete;

  void map(uint32_t adr, uint32_t size, BusDevice* dev);
  void map_rom(uint32_t adr, const std::vector<uint8_t>& code);  // plain memory, e.g. a ROM routine
  // Runs `fn` whenever the core is about to execute the instruction at `adr`.
  void on_exec(uint32_t adr, std::function<void()> fn);
  void allow_ram(uint32_t adr, uint32_t size) { allowed_.push_back({adr, adr + size}); }
  uint32_t reg(int r);
  void set_reg(int r, uint32_t v);

  CallResult call(const std::string& fn, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0, uint64_t budget = kBudget);

  uint32_t base() const { return base_; }
  uint32_t buffer() const { return base_ + kBufferOffset; }
  void write_mem(uint32_t adr, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> read_mem(uint32_t adr, uint32_t size);

 private:
  struct Region {
    Emu* emu;
    uint32_t start;
    BusDevice* dev;
  };
  static uint64_t mmio_read(uc_engine*, uint64_t off, unsigned size, void* user);
  static void mmio_write(uc_engine*, uint64_t off, unsigned size, uint64_t value, void* user);
  static void count_insn(uc_engine*, uint64_t adr, uint32_t size, void* user);
  static void exec_hook(uc_engine*, uint64_t adr, uint32_t size, void* user);
  static bool ram_write(uc_engine*, uc_mem_type, uint64_t adr, int size, int64_t, void* user);

  const AlgoImage& img_;
  uint32_t base_;
  uc_engine* uc_ = nullptr;
  uc_hook hook_ = 0;
  bool thumb1_;
  uint64_t insns_ = 0;
  uint32_t beyond_v6m_ = 0;  // address of the first such instruction, 0 if none
  uint32_t sp0_, sb0_;
  std::vector<std::unique_ptr<Region>> regions_;
  std::vector<std::unique_ptr<std::function<void()>>> exec_fns_;
  std::vector<std::pair<uint32_t, uint32_t>> allowed_;  // RAM a call may write
  uint64_t stray_ram_ = 0;
};

// The two load bases every behaviour runs at.
inline const uint32_t kBases[2] = {Emu::kRam + 0x804, Emu::kRam + 0xC3A4};

std::string image_path(const std::string& nn);  // flashalgo-NN.FLM in the build
