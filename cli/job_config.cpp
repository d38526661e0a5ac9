#include "job_config.h"

#include <filesystem>

#include "base/ini_file.h"
#include "base/numbers.h"
#include "errors.h"

namespace korvato::cli {
namespace {

// A ';' or '#' after a space or tab starts a comment, on every line (whole
// lines are comments to the ini reader already); a value cannot hold one.
std::string withoutComment(const std::string& value) {
  size_t cut = value.size();
  for (size_t i = 1; i < value.size(); ++i)
    if ((value[i] == ';' || value[i] == '#') && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
      cut = i;
      break;
    }
  std::string v = value.substr(0, cut);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
  return v;
}

class Reader {
 public:
  Reader(const IniFile& ini, std::string file) : ini_(ini), file_(std::move(file)) {}

  bool has(const std::string& section, const char* key) const { return ini_.Value(section, key).has_value(); }
  std::string text(const std::string& section, const char* key, const std::string& fallback = {}) const {
    const auto v = ini_.Value(section, key);
    return v ? withoutComment(*v) : fallback;
  }
  std::string required(const std::string& section, const char* key) const {
    if (!has(section, key)) throw UsageError(where(section, key) + " is missing");
    return text(section, key);
  }
  int choice(const std::string& section, const char* key, int fallback, int high) const {
    if (!has(section, key)) return fallback;
    const auto v = ParseUnsigned(text(section, key));
    if (!v || *v > uint64_t(high))
      throw UsageError(where(section, key) + " wants 0 … " + std::to_string(high) + ", not '" + text(section, key) +
                       "'");
    return int(*v);
  }
  bool flag(const std::string& section, const char* key) const { return choice(section, key, 0, 1) == 1; }

 private:
  std::string where(const std::string& section, const char* key) const { return file_ + ": [" + section + "] " + key; }
  const IniFile& ini_;
  std::string file_;
};

}  // namespace

JobConfig loadJobConfig(const std::string& iniPath) {
  IniFile ini;
  if (!ini.Load(QString::fromStdString(iniPath))) throw UsageError("cannot read the job file " + iniPath);
  const Reader r(ini, iniPath);
  const std::string job = "Job";
  JobConfig c;
  JobInputs& in = c.inputs;
  in.manufacturer = r.required(job, "Manufacturer");
  in.series = r.required(job, "Serial");
  in.device = r.required(job, "Device");
  in.deviceLuaFile = r.required(job, "DeviceLuaFileName");
  in.chipType = r.required(job, "DeviceType");
  in.tvcc = r.required(job, "TVCC");
  in.note = r.text(job, "Note");
  // Missing numbers take the device defaults of a device file that sets none.
  in.verifyMode = r.choice(job, "VerifyMode", 1, 3);
  in.removeProtect = r.flag(job, "RemoveProtect");
  in.resetAfterComplete = r.flag(job, "AfterAutoReset");
  in.obMode = r.choice(job, "OB", 0, 2);
  in.obAddress = r.text(job, "OBAddr");
  in.obSecureOff = r.text(job, "SecureOff");
  in.obSecureOn = r.text(job, "SecureOn");
  in.resetMode = r.choice(job, "ResetMode", 0, 2);
  in.delay0 = r.text(job, "Delay0", "0");
  in.delay1 = r.text(job, "Delay1", "0");
  in.resetDelay = r.text(job, "SwdResetDelay", "20");
  in.rdpPowerOff = r.flag(job, "RdpPowerOff");
  in.powerOffTime1 = r.text(job, "PowerOffTime1", "0");
  in.powerOffTime2 = r.text(job, "PowerOffTime2", "100");
  in.powerOffTime3 = r.text(job, "PowerOffTime3", "20");
  c.outputName = r.text(job, "OutputFileName", "demo_" + in.device);

  const std::filesystem::path base = std::filesystem::absolute(iniPath).parent_path();
  for (int n = 0; n < kDataRows; ++n) {
    const std::string section = "Data" + std::to_string(n + 1);
    JobDataRow& row = in.rows[size_t(n)];
    row.enabled = r.flag(section, "Enable");
    const std::string file = r.text(section, "File");
    row.inputFile = file.empty() ? file : (base / file).lexically_normal().string();
    row.address = r.text(section, "Address");
    row.algorithm = r.text(section, "Algo");
    row.eraseChip = r.flag(section, "EraseChip");
    if (row.enabled && file.empty()) throw UsageError(iniPath + ": [" + section + "] is enabled but names no File");
  }
  return c;
}

}  // namespace korvato::cli
