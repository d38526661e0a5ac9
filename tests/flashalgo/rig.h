// One image loaded at one base, with its controller model: the unit every
// behaviour test drives. Calls are checked to return to the breakpoint with
// sp and r9 intact, and their results are collected so that runs at the two
// load bases can be compared.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "elf_image.h"
#include "emu.h"
#include "keychip.h"

// One row of images.txt as the emulator tests need it.
struct ImageRow {
  std::string nn, model, arch;
};
std::vector<ImageRow> image_rows(const std::string& model_prefix);
inline std::string row_name(const testing::TestParamInfo<ImageRow>& i) { return "flashalgo_" + i.param.nn; }

const AlgoImage& cached_image(const std::string& nn);
bool thumb1_image(const std::string& nn);

struct Rig {
  const AlgoImage& img;
  Emu emu;
  std::string trace;  // every call and its result, in order

  // Images of Cortex-M0 targets (Thumb-1 in the table) run with the v6-M check.
  Rig(const std::string& nn, uint32_t base) : img(cached_image(nn)), emu(img, base, thumb1_image(nn)) {}

  // Runs an entry that must come back; returns r0.
  uint32_t call(const std::string& fn, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0);
  // Runs an entry that must not come back within the budget (a stuck wait).
  void call_hangs(const std::string& fn, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0, uint64_t budget = 200'000);
  uint32_t put(const std::vector<uint8_t>& data);  // into the buffer; returns its address
  uint64_t last_insns = 0;
};

// Runs `scenario` at both load bases; what it returns must not depend on the base.
void at_both_bases(const std::function<std::string(uint32_t base)>& scenario);

std::vector<uint8_t> pattern(uint32_t n, uint32_t seed);
std::string digest(const std::vector<uint8_t>& bytes);
