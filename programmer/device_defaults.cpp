/*
 * Runs a device's Lua file and two follow-up calls in one state, then collects the globals they
 * leave into a DeviceDefaults. LoadDeviceDefaults drives the run, and ReadDeviceDefaults does the
 * collecting through small helpers that each leave the Lua stack as they found it. Text crosses
 * from code page 936 to UTF-8 on the way out. A global that is missing or of the wrong kind does
 * not end the reading: its field keeps its initial value or becomes empty, and for some globals a
 * line goes to the log.
 */
#include "programmer/device_defaults.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <lua.hpp>

#include "base/cp936.h"
#include "lua/desktop_lua.h"
#include "lua/lua_file.h"
#include "lua/lua_texts.h"
#include "programmer/programmer_texts.h"

namespace korvato {
namespace {

// Globals are read raw: a metatable on _G set by a device file must not run
// here, outside protected mode.
int PushGlobal(lua_State* L, const char* name) {
  // Leaves just the value on the stack, nil for a missing global; the caller must pop it.
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushstring(L, name);
  const int type = lua_rawget(L, -2);
  lua_remove(L, -2);
  return type;
}

// Only a real string counts. A number is refused, although Lua could convert it.
std::optional<std::string> StringGlobal(lua_State* L, const char* name) {
  std::optional<std::string> value;
  if (PushGlobal(L, name) == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    // The text is copied before the pop, after which Lua may free it. Passing the length keeps
    // embedded zero bytes.
    value = Cp936ToUtf8(std::string_view(s, n));
  }
  lua_pop(L, 1);
  return value;
}

std::optional<double> NumberGlobal(lua_State* L, const char* name) {
  std::optional<double> value;
  PushGlobal(L, name);
  int isNumber = 0;
  // Unlike StringGlobal this accepts either type: a string such as "0x10" reads as 16. Infinity
  // and NaN count as missing.
  const double v = lua_tonumberx(L, -1, &isNumber);
  if (isNumber && std::isfinite(v)) value = v;
  lua_pop(L, 1);
  return value;
}

// Casting a double outside the range of int64_t is undefined, so the ends are clamped first: 1e19
// gives INT64_MAX. Fractions are cut towards zero, 2.9 to 2.
int64_t ToInteger(double v) {
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return int64_t(v);
}

// A table AlgoFile_List is taken alone, even when empty. Otherwise the list is made of those fixed
// names whose globals hold non-empty text.
std::vector<std::string> AlgorithmList(lua_State* L) {
  std::vector<std::string> list;
  if (PushGlobal(L, "AlgoFile_List") == LUA_TTABLE) {
    for (int i = 1; i <= kAlgoListMax; ++i) {
      const bool isString = lua_rawgeti(L, -1, i) == LUA_TSTRING;
      if (isString) {
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        list.push_back(Cp936ToUtf8(std::string_view(s, n)));
      }
      lua_pop(L, 1);
      // The first entry that is no string ends the list, so items after a gap are not seen.
      if (!isString) break;
    }
    lua_pop(L, 1);
    return list;
  }
  lua_pop(L, 1);
  static const char* const kNames[] = {"AlgoFile_AP",    "AlgoFile_LD",  "AlgoFile_DAT", "AlgoFile_CFG",
                                       "AlgoFile_FLASH", "AlgoFile_OPT", "AlgoFile_OTP", "AlgoFile_EEPROM",
                                       "AlgoFile_QSPI",  "AlgoFile_SPI", "AlgoFile_NAND"};
  for (const char* name : kNames) {
    const auto value = StringGlobal(L, name);
    // The item is the name of the global, not its value; the value is looked up later for
    // algorithmFiles.
    if (value && !value->empty()) list.push_back(name);
  }
  return list;
}

}  // namespace

DeviceDefaults ReadDeviceDefaults(DesktopLua& lua, const std::string& file) {
  DeviceDefaults d;
  lua_State* L = lua.State();
  // Without a state the record keeps its initial values and nothing is logged.
  if (!L) return d;
  LineSink& log = lua.Output();
  const int top = lua_gettop(L);

  const struct {
    const char* name;
    std::optional<std::string>* box;
  } obTexts[] = {{"OB_ADDRESS", &d.obAddress}, {"OB_SECURE_OFF", &d.obSecureOff}, {"OB_SECURE_ON", &d.obSecureOn}};
  for (const auto& t : obTexts) {
    *t.box = StringGlobal(L, t.name);
    // The optional stays empty, which tells the window to leave that box alone.
    if (!*t.box) log.AddLine(ProgrammerTexts::ScriptError(t.name, file, false));
  }

  if (const auto address = NumberGlobal(L, "FLASH_ADDRESS")) {
    char text[16];
    // Only the low 32 bits are kept: 134217728 prints as "0x08000000" and -1 as "0xFFFFFFFF". The
    // ten characters and the final zero fit in `text`.
    std::snprintf(text, sizeof text, "0x%08X", unsigned(uint32_t(ToInteger(*address))));
    d.flashAddress = text;
  } else {
    log.AddLine(ProgrammerTexts::ScriptError("FLASH_ADDRESS", file, true));
  }

  const struct {
    const char* name;
    std::string* label;
  } labels[] = {{"CHIP_TYPE", &d.chipType}, {"NOTE_PC", &d.notePc}};
  for (const auto& t : labels) {
    const auto value = StringGlobal(L, t.name);
    if (!value) log.AddLine(ProgrammerTexts::ScriptError(t.name, file, false));
    *t.label = value.value_or("");
  }

  const struct {
    const char* name;
    int64_t* value;
  } numbers[] = {{"VERIFY_MODE", &d.verifyMode},           {"POWEROFF_TIME1", &d.powerOffTime1},
                 {"POWEROFF_TIME2", &d.powerOffTime2},     {"POWEROFF_TIME3", &d.powerOffTime3},
                 {"SWD_CLOCK_DELAY_0", &d.swdClockDelay0}, {"SWD_CLOCK_DELAY_1", &d.swdClockDelay1},
                 {"SWD_RESET_DELAY", &d.swdResetDelay},    {"RESET_MODE", &d.resetMode}};
  // These and the flags below are optional for a device file: a missing one keeps its initial
  // value without a log line.
  for (const auto& n : numbers)
    if (const auto v = NumberGlobal(L, n.name)) *n.value = ToInteger(*v);

  const struct {
    const char* name;
    bool* checked;
  } flags[] = {{"AUTO_REMOVE_PROTECT", &d.autoRemoveProtect},
               {"REMOVE_RDP_POWEROFF", &d.removeRdpPowerOff},
               {"ERASE_CHIP_MODE", &d.eraseChipMode}};
  for (const auto& f : flags)
    if (const auto v = NumberGlobal(L, f.name)) *f.checked = *v != 0;

  d.algorithms = AlgorithmList(L);
  // Each item is taken as the name of a global holding its path; an item without such a string
  // gets no entry in the map.
  for (const std::string& name : d.algorithms)
    if (const auto path = StringGlobal(L, name.c_str())) d.algorithmFiles[name] = *path;
  lua_settop(L, top);
  return d;
}

std::optional<DeviceDefaults> LoadDeviceDefaults(DesktopLua& lua, const std::string& deviceFile) {
  // This must come first, so that globals of the device chosen before cannot pass for those of
  // this one.
  if (!lua.Create()) return std::nullopt;
  const LuaFile file = ReadLuaFile(deviceFile, kDeviceFileLimit);
  const std::string shown = std::filesystem::path(deviceFile).filename().string();
  bool stopped = false;
  if (file.status == LuaFileStatus::OpenFailed)
    lua.Output().AddLine(LuaTexts::FileOpenFailed(deviceFile));
  else if (file.status == LuaFileStatus::TooLarge)
    lua.Output().AddLine(LuaTexts::DeviceFileTooLarge(deviceFile));
  else {
    // A file stopped at a limit is not asked for more: each chunk would take
    // its whole time again.
    // Errors name the file (a path, so that its own dofile calls start from
    // its folder), and the function the window calls in it.
    const std::pair<std::string_view, std::string> chunks[] = {{file.bytes, "@" + deviceFile},
                                                               {"config_cpu()", "=" + shown + " config_cpu()"},
                                                               {"pc_default()", "=" + shown + " pc_default()"}};
    // Only a stop ends the sequence; after an ordinary Lua error the next chunk still runs. The
    // device file goes first because it defines the functions the others call.
    for (const auto& [chunk, luaName] : chunks)
      if (lua.RunChunk(chunk, deviceFile, luaName) == LuaRunResult::Stopped) {
        stopped = true;
        break;
      }
  }
  // This runs even after a failed read or a stop, so the caller still gets a full record, with
  // whatever globals were set by then.
  DeviceDefaults d = ReadDeviceDefaults(lua, shown);
  d.stopped = stopped;
  return d;
}

std::string DefaultOutputFileName(const std::string& device) { return "demo_" + device; }

}  // namespace korvato
