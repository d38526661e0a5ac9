#include "register_names.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/numbers.h"
#include "link/registers.h"

namespace korvato::cli {
namespace {

struct Named {
  const char* name;
  uint16_t address;
  RegisterKind kind;
};

#define W(n) \
  Named { #n, n, RegisterKind::Word }
#define F(n) \
  Named { #n, n, RegisterKind::Float }
constexpr std::array kNames{
    W(GPIO_LIVE_STATE), W(MEAS_WORD_09),    W(GPIO_OUT_STATE),   W(MEAS_WORD_0B),     F(CH1_VOLT),
    F(CH2_VOLT),        F(LOAD_VOLT),       F(LOAD_CURR),        F(TVCC_VOLT),        F(TVCC_CURR),
    F(NTC_RES),         F(NTC_TEMP),        F(MEAS_FLOAT_1C),    F(MEAS_FLOAT_1E),    F(CH1_ADC),
    F(CH2_ADC),         F(LOAD_VOLT_ADC),   F(LOAD_CURR_ADC),    F(TVCC_VOLT_ADC),    F(TVCC_CURR_ADC),
    F(NTC_ADC),         F(ADC_FLOAT_4E),    F(ADC_FLOAT_50),     W(DAC_VOLT_RAW),     W(DAC_VOLT_MV),
    W(DAC_CURR_RAW),    W(DAC_CURR_UA),     W(TVCC_RAW),         W(TVCC_SET_MV),      W(DAC_WAVE_MODE),
    W(DAC_WAVE_TYPE),   W(DAC_WAVE_LOW_MV), W(DAC_WAVE_HIGH_MV), W(DAC_WAVE_FREQ),    W(DAC_WAVE_DUTY),
    W(DAC_WAVE_COUNT),  W(DAC_WAVE_ON),     W(RTC_SET),          W(DSO_MODE),         W(CH1_COUPLING),
    W(CH2_COUPLING),    W(CH1_GAIN),        W(CH2_GAIN),         W(DSO_REG_0204),     W(DSO_REG_0205),
    W(DSO_SAMPLE_RATE), W(DSO_SAMPLE_SIZE), W(DSO_TRIG_LEVEL),   W(DSO_TRIG_POS),     W(DSO_TRIG_MODE),
    W(DSO_TRIG_CHAN),   W(DSO_TRIG_EDGE),   W(DSO_CHAN_ENABLE),  W(DSO_RUN),          W(CURR_GAIN),
    W(DSO_CAPTURE_REQ), F(CH1_WAVE_PAGE),   F(CH2_WAVE_PAGE),    W(CALIB_CTRL),       F(CALIB_CH1),
    F(CALIB_CH2),       F(CALIB_LOAD_VOLT), F(CALIB_LOAD_CURR1), F(CALIB_LOAD_CURR2), F(CALIB_TVCC_VOLT),
    F(CALIB_TVCC_CURR), F(CALIB_TVCC_SET),  W(CALIB_DAC_VOLT),   W(CALIB_DAC_CURR),   F(CALIB_NTC),
    W(NET_CPU_ID),      W(NET_HARD_VER),    W(NET_SOFT_VER),     W(NET_MAC),          W(NET_LOCAL_IP),
    W(NET_MASK),        W(NET_GATEWAY),     W(NET_LOCAL_PORT),   W(NET_SYS_IP),       W(NET_SYS_PORT),
    W(SYS_CMD),         W(UPG_PROBE),       W(UPG_FILE_INFO),    W(UPG_ERASE_SECTOR), W(UPG_COMMIT),
};
#undef W
#undef F

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// "D3" style suffix of the per-line names: the line number 0 … 9.
std::optional<uint16_t> LineAfter(std::string_view text, std::string_view prefix) {
  if (text.size() != prefix.size() + 1 || !SameName(text.substr(0, prefix.size()), prefix)) return std::nullopt;
  const char c = text.back();
  if (c < '0' || c > '9') return std::nullopt;
  return uint16_t(c - '0');
}

}  // namespace

std::optional<uint16_t> ParseRegister(std::string_view text) {
  for (const Named& n : kNames)
    if (SameName(text, n.name)) return n.address;
  if (const auto line = LineAfter(text, "GPIO_DIR_D")) return uint16_t(GPIO_DIR_D0 + *line);
  return ParseWord(text).has_value() && text[0] != '-' ? ParseWord(text) : std::nullopt;
}

RegisterInfo RegisterInfoAt(uint16_t address) {
  for (const Named& n : kNames)
    if (n.address == address) return {n.name, n.kind};
  if (address >= GPIO_DIR_D0 && address < GPIO_DIR_D0 + kGpioLines)
    return {"GPIO_DIR_D" + std::to_string(address - GPIO_DIR_D0), RegisterKind::Word};
  return {};
}

std::optional<uint16_t> ParseCoil(std::string_view text) {
  if (const auto line = LineAfter(text, "GPIO_OUT_D")) return uint16_t(GPIO_OUT_D0 + *line);
  if (const auto line = LineAfter(text, "D")) return uint16_t(GPIO_OUT_D0 + *line);
  const auto v = ParseUnsigned(text);
  if (!v || *v > 0xFFFF) return std::nullopt;
  return uint16_t(*v);
}

}  // namespace korvato::cli
