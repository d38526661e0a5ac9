// read, write, coil: raw register access, one request and its reply.
#include <bit>
#include <cstdio>
#include <memory>

#include "base/numbers.h"
#include "commands.h"
#include "commands_registers.h"
#include "errors.h"
#include "exception_text.h"
#include "link/frame.h"
#include "link/limits.h"
#include "register_names.h"
#include "session.h"

namespace korvato::cli {
namespace {

// Reads and writes raw registers and sets output coils, each command with one request and its
// reply. The preparing functions turn names and numbers into addresses and check the ranges before
// a session is opened. The tasks then go through transact, which throws for anything but an
// answer, so the code after it reports only what the instrument acknowledged. ReadRegisters and
// WriteRegisters stand outside the unnamed namespace and take an open session, so other sources
// can call them too; such callers must check the range themselves.
uint16_t RegisterArg(const std::string& text) {
  const auto r = ParseRegister(text);
  if (!r) throw UsageError("unknown register '" + text + "': give a name of the map (CH1_VOLT …) or a number");
  return *r;
}

// The buffer holds "0x", four digits and the end mark, 7 of its 8 bytes.
std::string Hex4(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", v);
  return buf;
}

// Messages show the address even for a named register; one without a name shows the address alone.
std::string Label(uint16_t reg) {
  const RegisterInfo info = RegisterInfoAt(reg);
  return info.name.empty() ? Hex4(reg) : info.name + " (" + Hex4(reg) + ")";
}

// The one request and its completion; anything but an answer ends the command.
Completion transact(Session& s, Request request, const std::string& what) {
  const Completion done = s.transact(std::move(request));
  s.ThrowIfLinkLost();
  // This also applies when an answer did arrive, so an interrupted write may have taken effect
  // although the command fails.
  if (Interrupted()) throw Failure("interrupted");
  // An exception is a reply that turns the request down, so it gets its own wording, apart from
  // requests that failed in other ways.
  if (done.outcome == Outcome::Exception)
    throw Failure("the instrument refused " + what + ": " + ExceptionText(done.exceptionCode));
  if (done.outcome != Outcome::Answered) throw Failure(what + ": " + s.FailureText(done));
  return done;
}

struct ReadArgs {
  std::string reg;
  int count = 1;
};

Task PrepareRead(const ReadArgs& a, Report&) {
  const uint16_t start = RegisterArg(a.reg);
  if (a.count < 1 || a.count > kMaxReadRegisters)
    throw UsageError("COUNT must lie in 1 … " + std::to_string(kMaxReadRegisters));
  // The sum is the address after the last register. 0xFFFF with a count of 1 gives 0x10000 and
  // passes; a count of 2 is refused.
  if (uint32_t(start) + uint32_t(a.count) > 0x10000) throw UsageError("the range passes register 0xFFFF");
  return [start, count = uint16_t(a.count)](const Connection& c, Report& out) {
    Session s(c, out);
    ReadRegisters(s, start, count, out);
  };
}

}  // namespace

void ReadRegisters(Session& s, uint16_t start, uint16_t count, Report& out) {
  const Completion r = transact(s, Request::Read(start, count), "the read of " + Label(start));
  // The loop below indexes the reply up to count, so a shorter one must stop here.
  if (r.registers.size() != count) throw Failure("the reply to the read of " + Label(start) + " is short");

  nlohmann::json values = nlohmann::json::array();
  nlohmann::json floats = nlohmann::json::object();
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t reg = uint16_t(start + i);
    const uint16_t v = r.registers[i];
    values.push_back(v);
    const RegisterInfo info = RegisterInfoAt(reg);
    char line[96];
    std::snprintf(line, sizeof line, "%s %-18s = 0x%04X %6u", Hex4(reg).c_str(), info.name.c_str(), v, v);
    std::string text = line;
    // A float fills two registers and is shown on the line of the first. When the range ends on
    // that first register its other half is missing, so only the raw word is printed.
    if (info.kind == RegisterKind::Float && i + 1 < count) {
      // The first register is the high word: 0x3F80 followed by 0x0000 makes 0x3F800000, which is
      // 1.0.
      const float f = std::bit_cast<float>(uint32_t(r.registers[i]) << 16 | r.registers[i + 1]);
      // The buffer can be used again, as its first content was already copied into text.
      std::snprintf(line, sizeof line, "   float %g", double(f));
      text += line;
      floats[info.name] = JsonNumber(f);
    }
    out.Line(text);
  }
  // The values list every raw word in order, including both halves of a float; the floats repeat
  // the decoded ones by register name.
  out.Document({{"ok", true}, {"start", start}, {"count", count}, {"values", values}, {"floats", floats}});
}

namespace {

struct WriteArgs {
  std::string reg;
  std::vector<std::string> values;
};

Task PrepareWrite(const WriteArgs& a, Report&) {
  const uint16_t start = RegisterArg(a.reg);
  std::vector<uint16_t> words;
  for (const std::string& t : a.values) {
    // One bad value refuses the whole command, so no part of the list is written.
    const auto w = ParseWord(t);
    if (!w) throw UsageError("'" + t + "' is no register value (0 … 65535, 0x… or -32768 … -1)");
    words.push_back(*w);
  }
  if (words.size() > kMaxWriteRegisters)
    throw UsageError("at most " + std::to_string(kMaxWriteRegisters) + " values in one write");
  // The same limit as for reading: two values from 0xFFFF would give 0x10001 and are refused.
  if (uint32_t(start) + words.size() > 0x10000) throw UsageError("the range passes register 0xFFFF");
  return [start, words](const Connection& c, Report& out) {
    Session s(c, out);
    WriteRegisters(s, start, words, out);
  };
}

}  // namespace

void WriteRegisters(Session& s, uint16_t start, const std::vector<uint16_t>& words, Report& out) {
  // One value goes out as a single write, more of them as one block, so there is one request
  // either way.
  transact(s, words.size() == 1 ? Request::Write(start, words[0]) : Request::WriteBlock(start, words),
           "the write of " + Label(start));
  std::string text = "wrote";
  for (uint16_t w : words) text += " " + std::to_string(w);
  // These are the values sent; the registers are not read back.
  out.Line(text + " to " + Label(start));
  out.Document({{"ok", true}, {"start", start}, {"values", words}});
}

namespace {

struct CoilArgs {
  std::string coil;
  int level = 0;
};

// The coil and its level are checked here, so the task needs only the coil's number and a 0 or 1.
Task PrepareCoil(const CoilArgs& a, Report&) {
  const auto coil = ParseCoil(a.coil);
  if (!coil) throw UsageError("unknown coil '" + a.coil + "': give 0 … 9, D0 … D9 or GPIO_OUT_D0 …");
  if (a.level != 0 && a.level != 1) throw UsageError("the coil level is 0 or 1");
  return [coil = *coil, level = a.level](const Connection& c, Report& out) {
    Session s(c, out);
    // The coil request takes packed bits: for one coil the level sits in the lowest bit, so level
    // 1 is the byte 0x01.
    const uint8_t bits[1] = {uint8_t(level)};
    transact(s, Request::WriteCoils(coil, 1, bits), "coil " + std::to_string(coil));
    out.Line("coil " + std::to_string(coil) + " = " + std::to_string(level));
    out.Document({{"ok", true}, {"coil", coil}, {"level", level}});
  };
}

// Every name REG may be, for the help of read and write.
std::string RegisterNames() {
  std::string names = "Register names (or a number, 12 or 0x000C):";
  // The counter is wider than an address on purpose: a uint16_t would wrap from 0xFFFF to 0 and
  // the loop would never end.
  for (uint32_t a = 0; a <= 0xFFFF; ++a) {
    const RegisterInfo info = RegisterInfoAt(uint16_t(a));
    if (!info.name.empty()) names += " " + info.name;
  }
  return names;
}

}  // namespace

void AddRegisterCommands(CLI::App& app, CommandSet& set) {
  // The options write into this struct while parsing, so it must outlive this function; the
  // callback holds a share of it.
  auto read = std::make_shared<ReadArgs>();
  auto* r = app.add_subcommand("read", "read COUNT registers from REG (a name of the map or a number)");
  r->add_option("REG", read->reg, "register")->required();
  r->add_option("COUNT", read->count, "number of registers")->capture_default_str();
  r->footer(RegisterNames());
  Runs(r, set, read, PrepareRead, {.fleet = true});

  auto write = std::make_shared<WriteArgs>();
  auto* w = app.add_subcommand("write", "write VALUE… into the registers from REG");
  w->add_option("REG", write->reg, "register")->required();
  w->add_option("VALUE", write->values, "values, one a register")->required();
  w->footer(RegisterNames());
  Runs(w, set, write, PrepareWrite, {.fleet = true});

  auto coil = std::make_shared<CoilArgs>();
  auto* c = app.add_subcommand("coil", "set GPIO output coil N to 0 or 1");
  c->add_option("N", coil->coil, "coil: 0 … 9 or D0 … D9")->required();
  c->add_option("LEVEL", coil->level, "0 or 1")->required();
  // Unlike read and write, coil keeps the defaults: it needs an instrument and does not run on a
  // fleet.
  Runs(c, set, coil, PrepareCoil);
}

}  // namespace korvato::cli
