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

bool isIdentifier(std::string_view s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (const char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// The algorithm goes into the task list unquoted: a variable of the device
// file (AlgoFile_FLASH …), or a path the user typed in quotes, which is
// quoted again properly. Anything else could be any Lua code.
std::optional<std::string> algorithmExpression(std::string_view text) {
  const std::string_view s = Trimmed(text);
  if (isIdentifier(s)) return std::string(s);
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
    return luaQuote(Utf8ToCp936(s.substr(1, s.size() - 2)));
  return std::nullopt;
}

class ScriptWriter {
 public:
  // A line of the template (UTF-8), with "%s" places filled by `parts`
  // already in code page 936.
  void line(std::string_view utf8) { raw(Utf8ToCp936(utf8)); }
  void raw(std::string_view gbk) {
    bytes_ += gbk;
    bytes_ += "\r\n";
  }
  void empty() { bytes_ += "\r\n"; }
  // prefix + literal + suffix, the literal quoted from UTF-8 text.
  void quoted(std::string_view prefix, std::string_view text, std::string_view suffix = {}) {
    raw(Utf8ToCp936(prefix) + luaQuote(Utf8ToCp936(text)) + Utf8ToCp936(suffix));
  }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

std::string flag(bool on) { return on ? "1" : "0"; }

}  // namespace

std::string checkJobInputs(const JobInputs& in) {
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
    if (!algorithmExpression(row.algorithm)) return ProgrammerTexts::BadAlgorithm(i + 1, row.algorithm);
  }
  return {};
}

JobScript buildJobScript(const JobInputs& in, const std::array<std::string, kDataRows>& dataNames) {
  JobScript out;
  out.error = checkJobInputs(in);
  if (!out.error.empty()) return out;
  // SWIM targets (8-bit, single-wire interface) get the same script without
  // what only an SWD target has: the SWD clock-delay block and the shortcuts
  // for QSPI flash and the core id. Every other variable is kept.
  const bool swd = in.chipType == "SWD";

  ScriptWriter w;
  w.line("--以下快捷方式将显示在PC软件界面-------------");
  w.line("--F01=自动编程,start_prog()");
  w.line("--F03=擦除MCU flash,erase_chip_mcu()");
  if (swd) w.line("--F04=擦除QSPI flash,erase_chip_qspi()");
  w.line("--F05=擦除EEPROM, erase_chip_eeprom()");
  if (swd) w.line("--F06=打印内核id,print_core_id()");
  w.line("--F07=打印UID,print_uid()");
  w.line("--F08=打印Flash,print_flash(FLASH_ADDRESS,1024,32,FLASH_ADDRESS)");
  w.line("--F09=读EEPROM,print_flash(EEPROM_ADDRESS, 256)");
  w.line("--F10=读回RAM,print_flash(RAM_ADDRESS, 256)");
  w.line("--F12=掉电复位,beep() set_tvcc(0) delayms(500) set_tvcc(TVCC_VOLT) beep()");
  w.line("--F13=硬件复位,pg_reset(20)");
  w.line("--F14=设置读保护,set_read_protect(1)");
  w.line("--F15=解除读保护,set_read_protect(0)");
  w.line("--F16=打印Option Bytes,print_option_bytes()");
  w.empty();

  w.quoted("MANUFACTURER = ", in.manufacturer);
  w.quoted("SERIAL = ", in.series);
  w.quoted("DEVICE = ", in.device);
  w.empty();

  w.line("--加载lua子文件-----------------------------------");
  w.quoted("dofile(",
           std::string(kInstrumentRoot) + "Device/" + manufacturerFolder(in.manufacturer) + "/" + in.series + "/" +
               in.deviceLuaFile,
           ")");
  w.line("if IncludeList ~= nil then");
  w.line("  local i");
  w.line("  for i = 1,#IncludeList,1 do");
  w.line("    print(\"dofile : \", IncludeList[i])");
  w.line("    dofile(IncludeList[i])");
  w.line("  end");
  w.line("end");
  w.empty();

  w.line("dofile(\"0:/KORVATO/Programmer/LuaLib/fix_data.lua\")");
  w.empty();
  w.line("--公共lua子程序");
  w.line("dofile(\"0:/KORVATO/Programmer/LuaLib/prog_lib.lua\")");
  w.empty();

  w.line("--下面的注释将显示在KORVATO液晶屏");
  w.quoted("Note01 = ", in.note);
  w.empty();

  w.line("--配置芯片接口和参数");
  w.line("function config_chip1(void)");
  w.line("  config_cpu()");
  w.empty();
  w.line("  --编程任务列表，可以任意追加");
  w.line("  --文件名支持绝对路径和相对路径，相对路径时和lua文件同目录，支持../上级目录");
  w.line("  TaskList = {");
  for (int i = 0; i < kDataRows; ++i) {
    const JobDataRow& row = in.rows[std::size_t(i)];
    if (!row.enabled) continue;
    w.raw("    " + *algorithmExpression(row.algorithm) + Utf8ToCp936(", --算法文件"));
    w.quoted("    ", dataNames[std::size_t(i)], ",  --数据文件");
    char address[32];
    std::snprintf(address, sizeof address, "    0x%08x,  --目标地址", unsigned(*ParseAddress(row.address)));
    w.line(address);
    w.line(row.eraseChip ? "    1,  --0表示按扇区擦除, 1表示整片擦除" : "    0,  --0表示按扇区擦除, 1表示整片擦除");
  }
  w.line("  }");
  w.empty();

  w.line("  --如果解除读保护后必须断电才能生效，则添加如下代码");
  w.line("  REMOVE_RDP_POWEROFF = " + flag(in.rdpPowerOff));
  w.line("  POWEROFF_TIME1 = " + std::string(Trimmed(in.powerOffTime1)) + "   --写完OB延迟时间ms");
  w.line("  POWEROFF_TIME2 = " + std::string(Trimmed(in.powerOffTime2)) + "   --断电时间ms");
  w.line("  POWEROFF_TIME3 = " + std::string(Trimmed(in.powerOffTime3)) + "   --上电后等待时间ms");
  w.empty();

  w.line("  --定义CPU供电电压TVCC");
  w.line("  TVCC_VOLT = " + std::string(Trimmed(in.tvcc)));
  w.empty();

  if (swd) {
    w.line("  --SWD时钟延迟，0不延迟，值越大速度越慢");
    w.line("  if (MULTI_MODE == 0) then");
    w.line("    SWD_CLOCK_DELAY = " + std::string(Trimmed(in.delay0)) + " --单路烧录时的时钟延迟");
    w.line("  else");
    w.line("    SWD_CLOCK_DELAY = " + std::string(Trimmed(in.delay1)) + " --多路烧录时的时钟延迟");
    w.line("  end");
    w.empty();
  }

  w.line("  RESET_MODE = " + std::to_string(in.resetMode) + " --复位模式 0:自动模式,  1:软件模式  2:硬件UnderReset");
  w.line("  RESET_DELAY = " + std::string(Trimmed(in.resetDelay)) + " --复位后的延迟ms");
  w.empty();

  w.line("  --是否核对CPU内核ID");
  w.line("  CHECK_MCU_ID = 0");
  w.empty();

  w.line("  VERIFY_MODE = " + std::to_string(in.verifyMode) +
         "  --校验模式: 0:自动(FLM提供校验函数或读回) 1:读回  2:软件CRC32  3:STM32硬件CRC32");
  w.empty();

  w.line("  --编程结束后复位 0表示不复位  1表示硬件复位");
  w.line("  RESET_AFTER_COMPLETE = " + flag(in.resetAfterComplete));
  w.empty();

  w.line("  --1表示自动解除读保护和写保护");
  w.line("  AUTO_REMOVE_PROTECT = " + flag(in.removeProtect));
  w.empty();

  w.line("  --OPTION BYTES 配置");
  if (in.obMode == 1 || in.obMode == 2) {
    w.line("  OB_ENABLE\t= 1  --1表示编程完毕后写OPTION BYTES");
    w.line(in.obMode == 2 ? "  SECURE_ENABLE\t= 1  --选择加密还是不加密"
                          : "  SECURE_ENABLE\t= 0  --选择加密还是不加密");
  } else {
    w.line("  OB_ENABLE\t= 0  --0表示编程完毕后不写OPTION BYTES");
    w.empty();
    w.line("  SECURE_ENABLE\t= 0  --选择加密还是不加密");
  }
  w.quoted("  OB_ADDRESS    = ", in.obAddress);
  w.quoted("  OB_SECURE_OFF = ", in.obSecureOff);
  w.quoted("  OB_SECURE_ON  = ", in.obSecureOn);
  w.empty();

  w.line("  pg_reload_var()  --用于更新c程序的全局变量");
  w.empty();
  w.line("  --临时用测试bin替代");
  w.line("  if (USE_TEST_BIN ~= nil) then");
  w.line("     local i");
  w.line("     for i = 1, #TaskList, 4 do");
  w.line("       TaskList[i + 1] = USE_TEST_BIN");
  w.line("     end");
  w.line("  end");
  w.line("end");
  w.empty();

  w.empty();
  w.line("MULTI_MODE = pg_read_c_var(\"MultiProgMode\")");
  w.empty();
  w.line("config_chip1()        --执行一次给全局变量赋初值");
  w.empty();
  w.line("config_fix_data()     --配置序列号、常量和日期等固定数据");
  w.empty();
  w.line("---------------------------结束-----------------------------------");
  w.empty();

  out.bytes = w.take();
  return out;
}

}  // namespace korvato
