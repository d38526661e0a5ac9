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
#include "programmer/programmer_texts.h"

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

class ScriptWriter {
 public:
  // A line of the template (UTF-8), with "%s" places filled by `parts`
  // already in code page 936.
  void Line(std::string_view utf8) { Raw(Utf8ToCp936(utf8)); }
  void Raw(std::string_view gbk) {
    bytes_ += gbk;
    bytes_ += "\r\n";
  }
  void Empty() { bytes_ += "\r\n"; }
  // prefix + literal + suffix, the literal quoted from UTF-8 text.
  void Quoted(std::string_view prefix, std::string_view text, std::string_view suffix = {}) {
    Raw(Utf8ToCp936(prefix) + LuaQuote(Utf8ToCp936(text)) + Utf8ToCp936(suffix));
  }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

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
  const bool swd = in.chipType == "SWD";

  ScriptWriter w;
  w.Line("--以下快捷方式将显示在PC软件界面-------------");
  w.Line("--F01=自动编程,start_prog()");
  w.Line("--F03=擦除MCU flash,erase_chip_mcu()");
  if (swd) w.Line("--F04=擦除QSPI flash,erase_chip_qspi()");
  w.Line("--F05=擦除EEPROM, erase_chip_eeprom()");
  if (swd) w.Line("--F06=打印内核id,print_core_id()");
  w.Line("--F07=打印UID,print_uid()");
  w.Line("--F08=打印Flash,print_flash(FLASH_ADDRESS,1024,32,FLASH_ADDRESS)");
  w.Line("--F09=读EEPROM,print_flash(EEPROM_ADDRESS, 256)");
  w.Line("--F10=读回RAM,print_flash(RAM_ADDRESS, 256)");
  w.Line("--F12=掉电复位,beep() set_tvcc(0) delayms(500) set_tvcc(TVCC_VOLT) beep()");
  w.Line("--F13=硬件复位,pg_reset(20)");
  w.Line("--F14=设置读保护,set_read_protect(1)");
  w.Line("--F15=解除读保护,set_read_protect(0)");
  w.Line("--F16=打印Option Bytes,print_option_bytes()");
  w.Empty();

  w.Quoted("MANUFACTURER = ", in.manufacturer);
  w.Quoted("SERIAL = ", in.series);
  w.Quoted("DEVICE = ", in.device);
  w.Empty();

  w.Line("--加载lua子文件-----------------------------------");
  w.Quoted("dofile(",
           std::string(kInstrumentRoot) + "Device/" + ManufacturerFolder(in.manufacturer) + "/" + in.series + "/" +
               in.deviceLuaFile,
           ")");
  w.Line("if IncludeList ~= nil then");
  w.Line("  local i");
  w.Line("  for i = 1,#IncludeList,1 do");
  w.Line("    print(\"dofile : \", IncludeList[i])");
  w.Line("    dofile(IncludeList[i])");
  w.Line("  end");
  w.Line("end");
  w.Empty();

  w.Line("dofile(\"0:/KORVATO/Programmer/LuaLib/fix_data.lua\")");
  w.Empty();
  w.Line("--公共lua子程序");
  w.Line("dofile(\"0:/KORVATO/Programmer/LuaLib/prog_lib.lua\")");
  w.Empty();

  w.Line("--下面的注释将显示在KORVATO液晶屏");
  w.Quoted("Note01 = ", in.note);
  w.Empty();

  w.Line("--配置芯片接口和参数");
  w.Line("function config_chip1(void)");
  w.Line("  config_cpu()");
  w.Empty();
  w.Line("  --编程任务列表，可以任意追加");
  w.Line("  --文件名支持绝对路径和相对路径，相对路径时和lua文件同目录，支持../上级目录");
  w.Line("  TaskList = {");
  for (int i = 0; i < kDataRows; ++i) {
    const JobDataRow& row = in.rows[std::size_t(i)];
    if (!row.enabled) continue;
    w.Raw("    " + *AlgorithmExpression(row.algorithm) + Utf8ToCp936(", --算法文件"));
    w.Quoted("    ", dataNames[std::size_t(i)], ",  --数据文件");
    char address[32];
    std::snprintf(address, sizeof address, "    0x%08x,  --目标地址", unsigned(*ParseAddress(row.address)));
    w.Line(address);
    w.Line(row.eraseChip ? "    1,  --0表示按扇区擦除, 1表示整片擦除" : "    0,  --0表示按扇区擦除, 1表示整片擦除");
  }
  w.Line("  }");
  w.Empty();

  w.Line("  --如果解除读保护后必须断电才能生效，则添加如下代码");
  w.Line("  REMOVE_RDP_POWEROFF = " + Flag(in.rdpPowerOff));
  w.Line("  POWEROFF_TIME1 = " + std::string(Trimmed(in.powerOffTime1)) + "   --写完OB延迟时间ms");
  w.Line("  POWEROFF_TIME2 = " + std::string(Trimmed(in.powerOffTime2)) + "   --断电时间ms");
  w.Line("  POWEROFF_TIME3 = " + std::string(Trimmed(in.powerOffTime3)) + "   --上电后等待时间ms");
  w.Empty();

  w.Line("  --定义CPU供电电压TVCC");
  w.Line("  TVCC_VOLT = " + std::string(Trimmed(in.tvcc)));
  w.Empty();

  if (swd) {
    w.Line("  --SWD时钟延迟，0不延迟，值越大速度越慢");
    w.Line("  if (MULTI_MODE == 0) then");
    w.Line("    SWD_CLOCK_DELAY = " + std::string(Trimmed(in.delay0)) + " --单路烧录时的时钟延迟");
    w.Line("  else");
    w.Line("    SWD_CLOCK_DELAY = " + std::string(Trimmed(in.delay1)) + " --多路烧录时的时钟延迟");
    w.Line("  end");
    w.Empty();
  }

  w.Line("  RESET_MODE = " + std::to_string(in.resetMode) + " --复位模式 0:自动模式,  1:软件模式  2:硬件UnderReset");
  w.Line("  RESET_DELAY = " + std::string(Trimmed(in.resetDelay)) + " --复位后的延迟ms");
  w.Empty();

  w.Line("  --是否核对CPU内核ID");
  w.Line("  CHECK_MCU_ID = 0");
  w.Empty();

  w.Line("  VERIFY_MODE = " + std::to_string(in.verifyMode) +
         "  --校验模式: 0:自动(FLM提供校验函数或读回) 1:读回  2:软件CRC32  3:STM32硬件CRC32");
  w.Empty();

  w.Line("  --编程结束后复位 0表示不复位  1表示硬件复位");
  w.Line("  RESET_AFTER_COMPLETE = " + Flag(in.resetAfterComplete));
  w.Empty();

  w.Line("  --1表示自动解除读保护和写保护");
  w.Line("  AUTO_REMOVE_PROTECT = " + Flag(in.removeProtect));
  w.Empty();

  w.Line("  --OPTION BYTES 配置");
  if (in.obMode == 1 || in.obMode == 2) {
    w.Line("  OB_ENABLE\t= 1  --1表示编程完毕后写OPTION BYTES");
    w.Line(in.obMode == 2 ? "  SECURE_ENABLE\t= 1  --选择加密还是不加密"
                          : "  SECURE_ENABLE\t= 0  --选择加密还是不加密");
  } else {
    w.Line("  OB_ENABLE\t= 0  --0表示编程完毕后不写OPTION BYTES");
    w.Empty();
    w.Line("  SECURE_ENABLE\t= 0  --选择加密还是不加密");
  }
  w.Quoted("  OB_ADDRESS    = ", in.obAddress);
  w.Quoted("  OB_SECURE_OFF = ", in.obSecureOff);
  w.Quoted("  OB_SECURE_ON  = ", in.obSecureOn);
  w.Empty();

  w.Line("  pg_reload_var()  --用于更新c程序的全局变量");
  w.Empty();
  w.Line("  --临时用测试bin替代");
  w.Line("  if (USE_TEST_BIN ~= nil) then");
  w.Line("     local i");
  w.Line("     for i = 1, #TaskList, 4 do");
  w.Line("       TaskList[i + 1] = USE_TEST_BIN");
  w.Line("     end");
  w.Line("  end");
  w.Line("end");
  w.Empty();

  w.Empty();
  w.Line("MULTI_MODE = pg_read_c_var(\"MultiProgMode\")");
  w.Empty();
  w.Line("config_chip1()        --执行一次给全局变量赋初值");
  w.Empty();
  w.Line("config_fix_data()     --配置序列号、常量和日期等固定数据");
  w.Empty();
  w.Line("---------------------------结束-----------------------------------");
  w.Empty();

  out.bytes = w.Take();
  return out;
}

}  // namespace korvato
