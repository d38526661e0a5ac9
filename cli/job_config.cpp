#include "job_config.h"

#include <filesystem>

#include "base/ini_file.h"
#include "base/numbers.h"
#include "errors.h"

namespace korvato::cli {
namespace {

// A ';' or '#' after a space or tab starts a comment, on every line (whole
// lines are comments to the ini reader already); a value cannot hold one.
std::string WithoutComment(const std::string& value) {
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

  bool Has(const std::string& section, const char* key) const { return ini_.Value(section, key).has_value(); }
  std::string Text(const std::string& section, const char* key, const std::string& fallback = {}) const {
    const auto v = ini_.Value(section, key);
    return v ? WithoutComment(*v) : fallback;
  }
  std::string Required(const std::string& section, const char* key) const {
    if (!Has(section, key)) throw UsageError(Where(section, key) + " is missing");
    return Text(section, key);
  }
  int Choice(const std::string& section, const char* key, int fallback, int high) const {
    if (!Has(section, key)) return fallback;
    const auto v = ParseUnsigned(Text(section, key));
    if (!v || *v > uint64_t(high))
      throw UsageError(Where(section, key) + " wants 0 … " + std::to_string(high) + ", not '" + Text(section, key) +
                       "'");
    return int(*v);
  }
  bool Flag(const std::string& section, const char* key) const { return Choice(section, key, 0, 1) == 1; }

 private:
  std::string Where(const std::string& section, const char* key) const { return file_ + ": [" + section + "] " + key; }
  const IniFile& ini_;
  std::string file_;
};

}  // namespace

JobConfig LoadJobConfig(const std::string& iniPath) {
  IniFile ini;
  if (!ini.Load(QString::fromStdString(iniPath))) throw UsageError("cannot read the job file " + iniPath);
  const Reader r(ini, iniPath);
  const std::string job = "Job";
  JobConfig c;
  JobInputs& in = c.inputs;
  in.manufacturer = r.Required(job, "Manufacturer");
  in.series = r.Required(job, "Serial");
  in.device = r.Required(job, "Device");
  in.deviceLuaFile = r.Required(job, "DeviceLuaFileName");
  in.chipType = r.Required(job, "DeviceType");
  in.tvcc = r.Required(job, "TVCC");
  in.note = r.Text(job, "Note");
  // Missing numbers take the device defaults of a device file that sets none.
  in.verifyMode = r.Choice(job, "VerifyMode", 1, 3);
  in.removeProtect = r.Flag(job, "RemoveProtect");
  in.resetAfterComplete = r.Flag(job, "AfterAutoReset");
  in.obMode = r.Choice(job, "OB", 0, 2);
  in.obAddress = r.Text(job, "OBAddr");
  in.obSecureOff = r.Text(job, "SecureOff");
  in.obSecureOn = r.Text(job, "SecureOn");
  in.resetMode = r.Choice(job, "ResetMode", 0, 2);
  in.delay0 = r.Text(job, "Delay0", "0");
  in.delay1 = r.Text(job, "Delay1", "0");
  in.resetDelay = r.Text(job, "SwdResetDelay", "20");
  in.rdpPowerOff = r.Flag(job, "RdpPowerOff");
  in.powerOffTime1 = r.Text(job, "PowerOffTime1", "0");
  in.powerOffTime2 = r.Text(job, "PowerOffTime2", "100");
  in.powerOffTime3 = r.Text(job, "PowerOffTime3", "20");
  c.outputName = r.Text(job, "OutputFileName", "demo_" + in.device);

  const std::filesystem::path base = std::filesystem::absolute(iniPath).parent_path();
  for (int n = 0; n < kDataRows; ++n) {
    const std::string section = "Data" + std::to_string(n + 1);
    JobDataRow& row = in.rows[size_t(n)];
    row.enabled = r.Flag(section, "Enable");
    const std::string file = r.Text(section, "File");
    row.inputFile = file.empty() ? file : (base / file).lexically_normal().string();
    row.address = r.Text(section, "Address");
    row.algorithm = r.Text(section, "Algo");
    row.eraseChip = r.Flag(section, "EraseChip");
    if (row.enabled && file.empty()) throw UsageError(iniPath + ": [" + section + "] is enabled but names no File");
  }
  return c;
}

}  // namespace korvato::cli
