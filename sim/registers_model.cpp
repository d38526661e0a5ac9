/*
 * Answers register and coil requests from one store of written settings plus a few fields derived
 * from them. A write is checked in full and then applied register by register, which can also move
 * the DC output, TVCC, the calibration state or the clock offset. A read builds a fresh snapshot
 * of measurements from those settings and picks its values from the snapshot or the store. Wave
 * page reads branch off early and generate samples from the same signal and acquisition settings.
 */
#include "registers_model.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "calibration.h"
#include "link/registers.h"

namespace korvato::sim {
namespace {

// The map's access of a register: ReadOnly ones are computed on every read,
// ReadWrite ones read back what was written; the rest is served elsewhere.
bool HasAccess(uint16_t reg, RegisterAccess access) {
  const RegisterEntry* r = RegisterHolding(reg);
  return r && r->access == access;
}

bool IsWavePage(uint16_t start) { return HasAccess(start, RegisterAccess::Page); }

// Clock block as written: year, month, day, hour, minute, second.
bool ClockFromBlock(const RegisterFile& r, std::time_t& out) {
  // The fields count as UTC, matching gmtime_r in FillLive. Years 1970 to 2100 pass, and the day
  // is checked against 31 whatever the month, so 31 February 2023 is accepted and timegm carries
  // it over to 3 March.
  std::tm tm{};
  tm.tm_year = r.Get(RTC_SET) - 1900;
  tm.tm_mon = r.Get(RTC_SET + 1) - 1;
  tm.tm_mday = r.Get(RTC_SET + 2);
  tm.tm_hour = r.Get(RTC_SET + 3);
  tm.tm_min = r.Get(RTC_SET + 4);
  tm.tm_sec = r.Get(RTC_SET + 5);
  if (tm.tm_year < 70 || tm.tm_year > 200 || tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 ||
      tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 59)
    return false;
  out = timegm(&tm);
  return true;
}

}  // namespace

RegisterModel::RegisterModel(Identity& identity, uint16_t calibGuard) : identity_(identity), calibGuard_(calibGuard) {
  // Calibration is loaded here because Reset passes over it.
  LoadDefaultCalibration(regs_);
  Reset();
}

void RegisterModel::Reset() {
  for (const RegisterEntry& e : kRegisterTable) {
    if (e.access != RegisterAccess::ReadWrite || e.address >= CALIB_CTRL)
      continue;  // calibration and network survive a reset
    for (unsigned r = e.address; r < unsigned(e.address) + e.count; ++r) regs_.Set(uint16_t(r), 0);
  }
  for (bool& c : coils_) c = false;
  regs_.Set(DAC_WAVE_MODE, 1);
  regs_.Set(DSO_SAMPLE_RATE, 12);
  regs_.Set(DSO_TRIG_LEVEL, 32768);
  regs_.Set(DSO_TRIG_POS, 50);
  regs_.Set(DSO_TRIG_EDGE, 1);
  regs_.Set(DSO_CHAN_ENABLE, 3);
  regs_.Set(CH1_COUPLING, 1);
  regs_.Set(CH2_COUPLING, 1);
  regs_.Set(DAC_WAVE_DUTY, 50);
  // CurrentSignals takes the DC and TVCC levels from these fields, not from the registers, so
  // clearing registers alone would leave the old outputs on.
  dcMv_ = 0;
  dcUa_ = 0;
  dcCurrent_ = false;
  tvccMv_ = 3300;
  regs_.Set(TVCC_SET_MV, 3300);
  calibOpen_ = false;
}

bool RegisterModel::Readable(uint16_t reg) const {
  return HasAccess(reg, RegisterAccess::ReadOnly) || HasAccess(reg, RegisterAccess::ReadWrite);
}

bool RegisterModel::Writable(uint16_t reg) const { return HasAccess(reg, RegisterAccess::ReadWrite); }

Signals RegisterModel::CurrentSignals() const {
  Signals s;
  Ch1Signal& c = s.ch1;
  c.waveOn = regs_.Get(DAC_WAVE_ON) == 1;
  c.type = regs_.Get(DAC_WAVE_TYPE);
  c.lowV = regs_.GetI16(DAC_WAVE_LOW_MV) / 1000.0;
  c.highV = regs_.GetI16(DAC_WAVE_HIGH_MV) / 1000.0;
  c.freqHz = regs_.GetU32(DAC_WAVE_FREQ);
  uint16_t duty = regs_.Get(DAC_WAVE_DUTY);
  // Duties outside 1 to 100 fall back to 50: 0 and 101 both give 50, while 100 stays. The register
  // still reads back what was written.
  c.duty = (duty == 0 || duty > 100) ? 50 : duty;
  c.dcV = DcOutputVolts(dcCurrent_, dcMv_, dcUa_);
  s.tvccV = tvccMv_ / 1000.0;
  s.probes = probes_;
  return s;
}

Acquisition RegisterModel::CurrentAcquisition() const {
  Acquisition a;
  a.rateIndex = regs_.Get(DSO_SAMPLE_RATE);
  a.depthIndex = regs_.Get(DSO_SAMPLE_SIZE);
  a.gain[0] = regs_.Get(CH1_GAIN);
  a.gain[1] = regs_.Get(CH2_GAIN);
  a.dcCoupled[0] = regs_.Get(CH1_COUPLING) != 0;
  a.dcCoupled[1] = regs_.Get(CH2_COUPLING) != 0;
  a.channelEnable = regs_.Get(DSO_CHAN_ENABLE);
  a.trigLevel = regs_.Get(DSO_TRIG_LEVEL);
  a.trigPosPercent = regs_.Get(DSO_TRIG_POS);
  a.trigChannel = regs_.Get(DSO_TRIG_CHAN);
  a.risingEdge = regs_.Get(DSO_TRIG_EDGE) != 0;
  a.trigMode = regs_.Get(DSO_TRIG_MODE);
  return a;
}

void RegisterModel::FillLive(RegisterFile& live) const {
  const Signals s = CurrentSignals();
  uint16_t out = 0, level = 0;
  for (int n = 0; n < kGpioLines; ++n) {
    bool isOutput = regs_.Get(uint16_t(GPIO_DIR_D0 + n)) == 1;
    // The coil shows in `out` whatever the line's direction. With coil 2 clear, bit 2 of `out` is
    // 0, and bit 2 of `level` is 0 for an output but 1 for an input.
    if (coils_[n]) out |= uint16_t(1u << n);
    // Inputs float high (pull-ups); outputs read back their own level.
    if (isOutput ? coils_[n] : true) level |= uint16_t(1u << n);
  }
  live.Set(GPIO_LIVE_STATE, level);
  live.Set(MEAS_WORD_09, 0);
  live.Set(GPIO_OUT_STATE, out);
  live.Set(MEAS_WORD_0B, 0);
  const int gain1 = regs_.Get(CH1_GAIN), gain2 = regs_.Get(CH2_GAIN);
  // A reading saturates at the half span of the selected gain, and the raw value below is derived
  // from the clamped figure.
  const double ch1 = std::clamp(ChannelMean(s, 0), -RangeHalfSpan(gain1), RangeHalfSpan(gain1));
  const double ch2 = std::clamp(ChannelMean(s, 1), -RangeHalfSpan(gain2), RangeHalfSpan(gain2));
  // The DAC output's load as the high-side sensor sees it; TVCC feeds a
  // 1 kOhm target.
  const double loadV = DacOutputMean(s.ch1), loadMa = loadV / kDacLoadOhms * 1000, tvccMa = s.tvccV;
  const double ntcK = 10.0, ntcC = 25.0;
  // Each float fills two registers, hence the step of 2 from CH1_VOLT. 3.3 V across 1 kOhm draws
  // 3.3 mA, so the TVCC current in mA equals its voltage.
  const float values[10] = {float(ch1),    float(ch2),  float(loadV), float(loadMa), float(s.tvccV),
                            float(tvccMa), float(ntcK), float(ntcC),  0.0f,          0.0f};
  for (int i = 0; i < 10; ++i) live.SetFloat(uint16_t(CH1_VOLT + 2 * i), values[i]);
  // Raw readings are what the calibration maps onto the true values.
  const uint16_t currRecord = regs_.Get(CURR_GAIN) == 1 ? CALIB_LOAD_CURR2 : CALIB_LOAD_CURR1;
  // Working backwards through the stored records means a calibration write shifts the raw readings
  // while the true values stay put. Records lie 8 registers apart per gain; the index stops at 7,
  // so a gain of 9 uses the record at offset 56.
  const double raw[9] = {
      RawFromTrue(FloatRecord(regs_, uint16_t(CALIB_CH1 + 8 * std::min(gain1, 7))), ch1),
      RawFromTrue(FloatRecord(regs_, uint16_t(CALIB_CH2 + 8 * std::min(gain2, 7))), ch2),
      RawFromTrue(FloatRecord(regs_, CALIB_LOAD_VOLT), loadV),
      RawFromTrue(FloatRecord(regs_, currRecord), loadMa),
      RawFromTrue(FloatRecord(regs_, CALIB_TVCC_VOLT), s.tvccV),
      RawFromTrue(FloatRecord(regs_, CALIB_TVCC_CURR), tvccMa),
      RawFromTrue(FloatRecord(regs_, CALIB_NTC), ntcK),
      0,
      0,
  };
  for (int i = 0; i < 9; ++i) live.SetFloat(uint16_t(CH1_ADC + 2 * i), float(std::round(raw[i])));
  for (uint16_t r = Identity::kFirst; r <= Identity::kLast; ++r) live.Set(r, identity_.Get(r));
  // The clock block reads as the running simulated clock.
  std::time_t t = std::time(nullptr) + clockOffset_;
  std::tm tm{};
  gmtime_r(&t, &tm);
  const int clock[6] = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  for (int i = 0; i < 6; ++i) live.Set(uint16_t(RTC_SET + i), uint16_t(clock[i]));
}

uint16_t RegisterModel::Value(uint16_t reg, const RegisterFile& live) const {
  // Clock and identity registers are writable yet come from the snapshot, since their stored words
  // are not the current value. CALIB_CTRL is answered from the flag because Apply never stores it.
  const bool computed =
      HasAccess(reg, RegisterAccess::ReadOnly) || (reg >= RTC_SET && reg <= RTC_SET + 5) || Identity::Writable(reg);
  if (reg == CALIB_CTRL) return calibOpen_ ? 1 : 0;
  return computed ? live.Get(reg) : regs_.Get(reg);
}

uint8_t RegisterModel::ReadPage(uint16_t start, uint16_t count, std::vector<uint16_t>& out) const {
  // A sample is a float in two registers, so an odd count would split one.
  if (count == 0 || count > kWavePageRegisters || count % 2) return kIllegalValue;
  const int channel = start >= CH2_WAVE_PAGE ? 1 : 0;
  const int page = start - (channel ? CH2_WAVE_PAGE : CH1_WAVE_PAGE);
  float samples[kWavePageRegisters / 2];
  FillPage(CurrentSignals(), CurrentAcquisition(), channel, page, samples, count / 2);
  // High word first, as RegisterFile keeps a float.
  for (int i = 0; i < count / 2; ++i) {
    const uint32_t bits = std::bit_cast<uint32_t>(samples[i]);
    out.push_back(uint16_t(bits >> 16));
    out.push_back(uint16_t(bits));
  }
  return kOk;
}

uint8_t RegisterModel::Read(uint16_t start, uint16_t count, std::vector<uint16_t>& out) const {
  out.clear();
  // Must precede the checks below: pages have their own count limit and are not Readable.
  if (IsWavePage(start)) return ReadPage(start, count, out);
  if (count == 0 || count > kMaxReadRegisters) return kIllegalValue;
  // The sum is taken in 32 bits: start 0xFFFF with count 2 gives 0x10001 and is refused instead of
  // wrapping to register 0.
  if (uint32_t(start) + count > 0x10000) return kIllegalAddress;
  for (uint32_t r = start; r < uint32_t(start) + count; ++r)
    if (!Readable(uint16_t(r))) return kIllegalAddress;
  // One snapshot serves the whole request, so the two halves of a float and the six clock fields
  // belong to the same moment.
  RegisterFile live;
  FillLive(live);
  for (uint32_t r = start; r < uint32_t(start) + count; ++r) out.push_back(Value(uint16_t(r), live));
  return kOk;
}

uint8_t RegisterModel::Write(uint16_t start, std::span<const uint16_t> values) {
  if (values.empty()) return kIllegalValue;
  if (uint32_t(start) + values.size() > 0x10000) return kIllegalAddress;
  // Everything is validated before anything is applied, so a refused write changes nothing.
  // CALIB_CTRL takes only 0, 1 or the guard value.
  for (size_t i = 0; i < values.size(); ++i) {
    uint16_t reg = uint16_t(start + i);
    if (!Writable(reg)) return kIllegalAddress;
    if (reg == CALIB_CTRL && values[i] > 1 && values[i] != calibGuard_) return kIllegalValue;
  }
  // Values go in by ascending address; if a block holds several registers that set the same
  // output, the last one applied wins.
  for (size_t i = 0; i < values.size(); ++i) Apply(uint16_t(start + i), values[i]);
  // Runs once all values are stored, and for a write touching even one clock register. The
  // untouched fields are those last stored, not the running clock. An invalid date leaves the
  // offset as it was, though the write still succeeds.
  if (start <= RTC_SET + 5 && start + values.size() > RTC_SET) {
    std::time_t t;
    if (ClockFromBlock(regs_, t)) clockOffset_ = t - std::time(nullptr);
  }
  return kOk;
}

void RegisterModel::Apply(uint16_t reg, uint16_t v) {
  if (Identity::Writable(reg)) {
    identity_.Set(reg, v);
    return;
  }
  if (reg == CALIB_CTRL) {
    // The guard value restores the default calibration and leaves the open flag unchanged.
    if (v == calibGuard_)
      LoadDefaultCalibration(regs_);
    else
      calibOpen_ = v == 1;
    return;
  }
  regs_.Set(reg, v);
  switch (reg) {
    case DAC_VOLT_MV:
      dcMv_ = int16_t(v);
      dcCurrent_ = false;
      break;
    case DAC_VOLT_RAW:
      // The code is converted with the calibration in force now, so a later calibration write does
      // not move an output already set. DAC_VOLT_MV keeps its own last written value.
      dcMv_ = DacValueFromCode(regs_, CALIB_DAC_VOLT, v);
      dcCurrent_ = false;
      break;
    case DAC_CURR_UA:
      dcUa_ = int16_t(v);
      dcCurrent_ = true;
      break;
    case DAC_CURR_RAW:
      dcUa_ = DacValueFromCode(regs_, CALIB_DAC_CURR, v);
      dcCurrent_ = true;
      break;
    case TVCC_SET_MV:
      tvccMv_ = v;
      break;
    case TVCC_RAW:
      // TrueFromRaw yields volts here; the result is kept in mV and held at 0 or above.
      tvccMv_ = std::max(0.0, TrueFromRaw(FloatRecord(regs_, CALIB_TVCC_SET), v) * 1000);
      break;
    default:
      break;
  }
}

uint8_t RegisterModel::ReadCoils(uint16_t start, uint16_t count, std::vector<bool>& out) const {
  out.clear();
  if (count == 0) return kIllegalValue;
  if (uint32_t(start) + count > uint32_t(kGpioLines)) return kIllegalAddress;
  for (uint16_t i = 0; i < count; ++i) out.push_back(coils_[start + i]);
  return kOk;
}

uint8_t RegisterModel::WriteCoils(uint16_t start, std::span<const bool> levels) {
  if (levels.empty()) return kIllegalValue;
  if (uint32_t(start) + levels.size() > uint32_t(kGpioLines)) return kIllegalAddress;
  // Levels are stored for inputs too; direction matters only when FillLive works out the live
  // state.
  for (size_t i = 0; i < levels.size(); ++i) coils_[start + i] = levels[i];
  return kOk;
}

}  // namespace korvato::sim
