/*
 * Supplies what the behaviour tests share: rows of the image table, parsed images, checked calls
 * and the comparison of two load bases. Rig::call() and call_hangs() wrap Emu::call() in
 * expectations and append each result to `trace`; a scenario returns that text, and
 * at_both_bases() compares it between runs. The expectations are non-fatal, so a scenario goes on
 * after a failed one.
 */
#include "rig.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

// Columns are separated by '|'; rows with fewer than 12 are skipped. A table that cannot be opened
// yields no rows rather than an error, and an empty prefix matches every row.
std::vector<ImageRow> image_rows(const std::string& model_prefix) {
  std::vector<ImageRow> rows;
  std::ifstream in(FLASHALGO_TABLE);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> c;
    std::stringstream ss(line);
    for (std::string f; std::getline(ss, f, '|');) {
      // Trims spaces only; a blank field becomes an empty string so that later columns keep their
      // index.
      size_t a = f.find_first_not_of(' '), b = f.find_last_not_of(' ');
      c.push_back(a == std::string::npos ? "" : f.substr(a, b - a + 1));
    }
    if (c.size() >= 12 && c[11].rfind(model_prefix, 0) == 0) rows.push_back({c[0], c[11], c[10]});
  }
  return rows;
}

// References into a std::map survive later insertions, so a Rig may hold the result. If loading
// throws, nothing is cached.
const AlgoImage& cached_image(const std::string& nn) {
  static std::map<std::string, AlgoImage> cache;
  auto it = cache.find(nn);
  if (it == cache.end()) it = cache.emplace(nn, load_image(image_path(nn))).first;
  return it->second;
}

bool thumb1_image(const std::string& nn) {
  for (const ImageRow& r : image_rows(""))
    if (r.nn == nn) return r.arch == "v6S-M";
  throw std::runtime_error("image " + nn + " is not in the table");
}

uint32_t Rig::call(const std::string& fn, uint32_t a0, uint32_t a1, uint32_t a2) {
  CallResult r = emu.call(fn, a0, a1, a2);
  EXPECT_TRUE(r.returned) << fn << " did not return after " << r.insns << " instructions"
                          << (r.error.empty() ? " (budget spent: a wait that never ends)" : ": " + r.error);
  EXPECT_TRUE(r.preserved) << fn << " changed sp or r9";
  EXPECT_EQ(r.stray_ram_writes, 0u) << fn << " wrote RAM outside its stack, image and buffer";
  last_insns = r.insns;
  trace += fn + "=" + std::to_string(r.r0) + ";";
  return r.r0;
}

// An empty error tells a spent budget from a fault. The core is left in the middle of the routine,
// so a following entry other than "Init" would start with its sp.
void Rig::call_hangs(const std::string& fn, uint32_t a0, uint32_t a1, uint32_t a2, uint64_t budget) {
  CallResult r = emu.call(fn, a0, a1, a2, budget);
  EXPECT_FALSE(r.returned) << fn << " returned " << r.r0 << " although the controller never finished";
  EXPECT_EQ(r.error, "") << fn << " faulted instead of waiting";
  trace += fn + "=hang;";
}

// Each call writes from the start of the buffer, over the data of the one before.
uint32_t Rig::put(const std::vector<uint8_t>& data) {
  emu.write_mem(emu.buffer(), data);
  return emu.buffer();
}

// `scenario` must keep absolute RAM addresses out of its result, or the two runs would differ.
void at_both_bases(const std::function<std::string(uint32_t base)>& scenario) {
  std::string first;
  for (uint32_t base : kBases) {
    SCOPED_TRACE(testing::Message() << "load base 0x" << std::hex << base);
    std::string out = scenario(base);
    if (base == kBases[0])
      first = out;
    else
      EXPECT_EQ(out, first) << "the result depends on the load base";
  }
}

// The same length and seed give the same bytes, so both base runs program identical data.
std::vector<uint8_t> pattern(uint32_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    b = uint8_t(x >> 16);
    if (b == 0xFF) b = 0x5A;  // keep every halfword distinguishable from erased
  }
  return v;
}

// Order matters, as each byte is mixed in before the multiplication. Good for comparing runs, not
// a cryptographic hash.
std::string digest(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return std::to_string(h);
}
