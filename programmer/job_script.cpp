#include "programmer/job_script.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "base/cp936.h"
#include "base/numbers.h"
#include "lua/lua_literal.h"
#include "programmer/device_db.h"
#include "programmer/job_script_template.h"
#include "programmer/programmer_texts.h"
#include "programmer/script_template.h"

namespace korvato {
namespace {

constexpr char kInstrumentRoot[] = "0:/KORVATO/Programmer/";

bool IsIdentifier(std::string_view s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (const char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// The algorithm goes into the task list unquoted: a variable of the device
// file (AlgoFile_FLASH …), or a path the user typed in quotes, which is
// quoted again properly. Anything else could be any Lua code.
std::optional<std::string> AlgorithmExpression(std::string_view text) {
  const std::string_view s = Trimmed(text);
  if (IsIdentifier(s)) return std::string(s);
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
    return LuaQuote(Utf8ToCp936(s.substr(1, s.size() - 2)));
  return std::nullopt;
}

std::string Flag(bool on) { return on ? "1" : "0"; }

}  // namespace

std::string CheckJobInputs(const JobInputs& in) {
  if (in.chipType != "SWD" && in.chipType != "SWIM") return ProgrammerTexts::UnsupportedChipType(in.chipType);
  using F = ProgrammerTexts::Field;
  if (!IsNumberText(in.tvcc)) return ProgrammerTexts::BadNumber(ProgrammerTexts::FieldName(F::Tvcc), in.tvcc);
  // Times and delays count whole milliseconds (clock delays whole steps):
  // a negative or fractional one would make the instrument wait for ever or
  // not at all.
  struct Whole {
    F field;
    const std::string* text;
    int hi;
  };
  std::vector<Whole> wholes = {{F::PowerOffTime1, &in.powerOffTime1, kMaxJobTimeMs},
                               {F::PowerOffTime2, &in.powerOffTime2, kMaxJobTimeMs},
                               {F::PowerOffTime3, &in.powerOffTime3, kMaxJobTimeMs},
                               {F::ResetDelay, &in.resetDelay, kMaxJobTimeMs}};
  if (in.chipType == "SWD") {
    wholes.push_back({F::SwdDelay, &in.delay0, kMaxSwdClockDelay});
    wholes.push_back({F::SwdDelayMulti, &in.delay1, kMaxSwdClockDelay});
  }
  for (const Whole& w : wholes) {
    const std::string name = ProgrammerTexts::FieldName(w.field);
    if (!IsNumberText(*w.text)) return ProgrammerTexts::BadNumber(name, *w.text);
    const auto v = ParseUnsigned(Trimmed(*w.text));
    if (!v || *v > uint64_t(w.hi)) return ProgrammerTexts::WholeNumberRange(name, *w.text, 0, w.hi);
  }
  // The option bytes' address goes to the target when they are written.
  const std::string_view ob = Trimmed(in.obAddress);
  const bool hex = ob.size() > 2 && ob[0] == '0' && (ob[1] == 'x' || ob[1] == 'X') && ParseAddress(ob);
  if (!hex && (in.obMode != 0 || !ob.empty()))
    return ProgrammerTexts::NotHex(ProgrammerTexts::FieldName(F::ObAddress), in.obAddress);
  // The instrument's target supply covers 1.2 … 5.0 V.
  const double tvcc = std::strtod(std::string(Trimmed(in.tvcc)).c_str(), nullptr);
  if (!(tvcc >= kTvccMin - 1e-9 && tvcc <= kTvccMax + 1e-9)) return ProgrammerTexts::TvccOutOfRange(in.tvcc);
  for (int i = 0; i < kDataRows; ++i) {
    const JobDataRow& row = in.rows[std::size_t(i)];
    if (!row.enabled) continue;
    if (Trimmed(row.inputFile).empty()) return ProgrammerTexts::NoDataFile(i + 1);
    if (!ParseAddress(row.address)) return ProgrammerTexts::BadAddress(i + 1, row.address);
    if (!AlgorithmExpression(row.algorithm)) return ProgrammerTexts::BadAlgorithm(i + 1, row.algorithm);
  }
  return {};
}

JobScript BuildJobScript(const JobInputs& in, const std::array<std::string, kDataRows>& dataNames) {
  JobScript out;
  out.error = CheckJobInputs(in);
  if (!out.error.empty()) return out;
  // SWIM targets (8-bit, single-wire interface) get the same script without
  // what only an SWD target has: the SWD clock-delay block and the shortcuts
  // for QSPI flash and the core id. Every other variable is kept.
  TemplateFields f;
  f.flags = {{"swd", in.chipType == "SWD"}, {"option_bytes", in.obMode == 1 || in.obMode == 2}};
  const auto quoted = [](std::string_view utf8) { return LuaQuote(Utf8ToCp936(utf8)); };
  const auto number = [](std::string_view utf8) { return Utf8ToCp936(Trimmed(utf8)); };
  f.values = {
      {"manufacturer", quoted(in.manufacturer)},
      {"series", quoted(in.series)},
      {"device", quoted(in.device)},
      {"device_lua_file", quoted(std::string(kInstrumentRoot) + "Device/" + ManufacturerFolder(in.manufacturer) + "/" +
                                 in.series + "/" + in.deviceLuaFile)},
      {"note", quoted(in.note)},
      {"rdp_power_off", Flag(in.rdpPowerOff)},
      {"power_off_time1", number(in.powerOffTime1)},
      {"power_off_time2", number(in.powerOffTime2)},
      {"power_off_time3", number(in.powerOffTime3)},
      {"tvcc", number(in.tvcc)},
      {"swd_delay", number(in.delay0)},
      {"swd_delay_multi", number(in.delay1)},
      {"reset_mode", std::to_string(in.resetMode)},
      {"reset_delay", number(in.resetDelay)},
      {"verify_mode", std::to_string(in.verifyMode)},
      {"reset_after_complete", Flag(in.resetAfterComplete)},
      {"remove_protect", Flag(in.removeProtect)},
      {"secure", Flag(in.obMode == 2)},
      {"ob_address", quoted(in.obAddress)},
      {"ob_secure_off", quoted(in.obSecureOff)},
      {"ob_secure_on", quoted(in.obSecureOn)},
  };
  std::vector<TemplateFields::Values>& tasks = f.lists["tasks"];
  for (int i = 0; i < kDataRows; ++i) {
    const JobDataRow& row = in.rows[std::size_t(i)];
    if (!row.enabled) continue;
    char address[16];
    std::snprintf(address, sizeof address, "0x%08x", unsigned(*ParseAddress(row.address)));
    tasks.push_back({{"algorithm", *AlgorithmExpression(row.algorithm)},
                     {"data_file", quoted(dataNames[std::size_t(i)])},
                     {"address", address},
                     {"erase_chip", Flag(row.eraseChip)}});
  }
  out.bytes = RenderTemplate(kJobScriptTemplate, f);
  return out;
}

}  // namespace korvato
